// One Unicode character in the bytes of a character set, for code that writes a chosen
// character into stored text of that set (the masking filter's mask characters).
#pragma once

#include <string>

// The character in the set of that code (CS_SJIS to CS_UTF16, or an Oracle set of
// values/charset_table.h), or "" when the set lacks it or the C library lacks the set.
std::string qln_char_in_charset(int charset, char32_t cp);
