// Text helpers of the workbook library: the caller's character set, messages, keyword
// comparison and quoting.
#pragma once

#include "workbook/boks.h"

#include <initializer_list>
#include <string>
#include <string_view>

// The caller's text in its character set (1 Shift-JIS, 2 EUC-JP, 3 UTF-8) to UTF-8 and back.
std::string bkt_to_utf8(int charset, std::string_view text);
std::string bkt_from_utf8(int charset, std::string_view text);

// Stores BOKS message `number` with its arguments (UTF-8 texts, put in for "%s" and
// "%d" in order) into the book's log and returns `result`.
int bkt_fail(XLS_BOOK* book, int result, int number, std::initializer_list<std::string_view> args = {});

// BOKS-03600 naming the failing step.
int bkt_fail_internal(XLS_BOOK* book, int result, std::string_view step);

// True when an English keyword equals the text without regard to ASCII case
// (Japanese keywords then compare exactly).
bool bkt_same_word(std::string_view a, std::string_view b);

// The first blank-separated word of a text, and the rest after the blanks that follow it.
void bkt_split_word(std::string_view text, std::string& word, std::string& rest);

// The text with ASCII letters in upper case.
std::string bkt_upper_ascii(std::string_view text);

// Removes one pair of surrounding double quotes; true when there was one.
bool bkt_strip_quotes(std::string& text);

// Number of characters of a UTF-8 text.
size_t bkt_utf8_chars(std::string_view text);

// True when the text is well-formed UTF-8 (no stray continuation bytes, overlong forms,
// surrogates or code points beyond U+10FFFF).
bool bkt_utf8_valid(std::string_view text);

// Byte length of the UTF-8 character that starts with `lead`.
int bkt_utf8_length(unsigned char lead);
