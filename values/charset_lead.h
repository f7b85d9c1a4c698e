// Lead-byte tests: how many bytes the character that starts at a byte takes, so that
// every multibyte walk steps over whole characters and never takes a second byte for an
// ASCII character (Shift-JIS "表" is 0x95 0x5C; its 0x5C is no backslash).
#pragma once

#include <cstddef>
#include <string_view>

// Number of further bytes of the character that starts with this byte, judged by the
// byte alone (0 for a single-byte character, and for every byte of codes other than
// CS_SJIS, CS_EUC, CS_UTF8, CS_UTF16 and the Korean and Chinese sets, whose lead bytes
// values/charset_east_asian_lead.h gives). When it is not 0 the position is moved on by
// it, so that a loop that then adds 1 lands on the next character. The caller must
// check the position against the end of its text afterwards; qln_char_size does that.
//   CS_SJIS  0x81-0x9F, 0xE0-0xFC: 1
//   CS_EUC   0xA1-0xFE, 0x8E: 1
//   CS_UTF8  0xC0-0xDF: 1; 0xE0-0xEF: 2; 0xF0-0xF7: 3
//   CS_UTF16 0xD8-0xDB (first byte of a surrogate pair): 3; any other byte: 1
int qln_char_length(int code, unsigned char byte, int* position);

// Bytes of the character that starts at pos (0 when pos is at or past the end). It never
// reaches past the end of the text, and a byte that cannot continue the character (an
// ASCII byte after a Shift-JIS lead byte, a non-continuation byte inside a UTF-8
// sequence, ...) is not taken with it: a broken character then counts as its lead byte
// alone (UTF-8: the lead with the continuation bytes present).
size_t qln_char_size(int code, std::string_view text, size_t pos);
