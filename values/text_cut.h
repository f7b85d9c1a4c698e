// Counting and cutting text by whole characters of a character set, so that no
// multibyte character is ever split (character steps of qln_char_size).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Number of characters in the text.
size_t qln_char_count(int code, std::string_view text);

// Length of the longest prefix of whole characters that fits in limit bytes.
size_t qln_fit_bytes(int code, std::string_view text, size_t limit);

// Keeps the whole characters that fit in limit bytes and drops the rest. Returns 1 when
// something was dropped, else 0.
int qln_cut_bytes(int code, std::string& text, size_t limit);

// Length in bytes of the first count characters (the whole text when it has fewer).
size_t qln_fit_chars(int code, std::string_view text, size_t count);

// Cuts the text after its count-th character when it has more; returns 1 then, else 0.
int qln_cut_chars(int code, std::string& text, size_t count);
