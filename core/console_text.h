// Console text: the programs hold their messages in Shift-JIS and print them as
// Shift-JIS, or as UTF-8 when the locale names UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// True when LC_ALL, else LC_CTYPE, else LANG names UTF-8.
bool console_is_utf8();

// Shift-JIS (code page 932) to UTF-8; bytes that do not convert become '?'.
std::string sjis_to_utf8(std::string_view sjis);

// UTF-8 to Shift-JIS (code page 932); characters that do not convert become '?'.
std::string utf8_to_sjis(std::string_view utf8);

// Writes Shift-JIS text to a console stream in the console's encoding.
void console_write(FILE* stream, std::string_view sjis);

// printf-style formatting into a console stream; the format and arguments are Shift-JIS.
void console_printf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
