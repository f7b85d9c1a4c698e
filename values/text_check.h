// Tests on text: can it be shown as it stands, is it a number.
#pragma once

#include <string_view>

// 0 when every single-byte character is a tab, LF, CR, printable ASCII (0x20-0x7E) or
// half-width katakana (0xA1-0xDF), multibyte characters being stepped over whole; -1
// otherwise (also for a lead byte without its second byte).
int qln_is_displayable(int code, std::string_view text);

// 0 when the text is not empty and holds only digits, spaces, '+', '-' and '.'; -1
// otherwise.
int qln_is_number(std::string_view text);
