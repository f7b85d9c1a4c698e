// Where the characters of the Korean and Chinese sets end, from their lead and trail byte
// ranges (values/charset_table.h), so that no second byte is ever taken for an ASCII
// character: Big5 "許" is B3 5C and GBK "乗" is 81 5C, GB18030 four-byte characters
// carry digits 0x30-0x39 in their second and fourth bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "values/charset_table.h"

// Bytes of the character that starts at pos: 2 or 4 for a whole multibyte character,
// 1 for an ASCII byte and for a byte that starts no whole character (a lead byte cut
// short by the end or followed by a byte that cannot continue it), 0 at or past the end.
size_t east_asian_char_size(charset_layout layout, std::string_view text, size_t pos);

// Further bytes a lead byte announces, judged by the byte alone: 3 for EUC-TW's 0x8E,
// 1 for any other lead byte (a GB18030 four-byte character shows itself only in its
// second byte), 0 for every other byte.
int east_asian_further_bytes(charset_layout layout, unsigned char byte);
