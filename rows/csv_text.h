// Text steps of the delimited text writer, each stepping over multibyte characters of
// the text's character set whole.
#pragma once

#include <string>
#include <string_view>

// newline_char: empty leaves line breaks alone, the single byte 0x7F removes them, any
// other text replaces them (CR LF first, then CR, then LF).
void csv_replace_line_breaks(int charset, const char* newline_char, std::string& text);

// Doubles every double quote.
void csv_double_quotes(int charset, std::string& text);
