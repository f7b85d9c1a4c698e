// Console text: the programs hold their messages in Shift-JIS. Under a Japanese or
// Shift-JIS locale they print them as they are (Shift-JIS, or UTF-8 when the locale names
// UTF-8); under any other locale they print the English form the message catalogue gives
// (core/message_catalogue.cpp), with names and paths in UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Marks around UTF-8 text carried inside Shift-JIS text (a path, or a name that code
// page 932 cannot hold): bytes that neither code page 932 nor UTF-8 ever use. Printing
// and converting the text turn the carried run into the target as it stands.
inline constexpr char CARRIED_OPEN = '\xFE';
inline constexpr char CARRIED_CLOSE = '\xFF';

// True when LC_ALL, else LC_CTYPE, else LANG names UTF-8.
bool console_is_utf8();

// The character set the locale names: CS_UTF8, CS_EUC, or CS_SJIS for any other.
int console_charset();

// True when the messages are Japanese: LANGUAGE names Japanese first, or, without LANGUAGE,
// LC_ALL, else LC_MESSAGES, else LANG names Japanese or the character-set locale names
// Shift-JIS. Never under the C locale.
bool console_is_japanese();

// True when the console types Shift-JIS (a Japanese locale that does not name UTF-8);
// every other console is taken to type UTF-8, what the file system holds.
bool console_types_sjis();

// Shift-JIS (code page 932) to UTF-8; bytes that do not convert become '?'. Paths that
// path_for_message() had to carry as they are come out unchanged.
std::string sjis_to_utf8(std::string_view sjis);

// UTF-8 to Shift-JIS (code page 932); characters that do not convert become '?'.
std::string utf8_to_sjis(std::string_view utf8);

// A path (the bytes the user gave, normally UTF-8) ready to be formatted into a Shift-JIS
// message: its Shift-JIS form when that holds every character, else the bytes themselves
// between two marks that no Shift-JIS or UTF-8 text contains, so that printing the message
// shows the path exactly.
std::string path_for_message(const char* path);

// Writes Shift-JIS text to a console stream in the console's language and encoding.
void console_write(FILE* stream, std::string_view sjis);

// A line that shows how a run goes on a terminal: each call redraws it in place (cut to the
// terminal's width, control bytes shown as '?'); any other text written to the same stream
// clears it first, and so does an empty text. Safe to call from a display thread.
void console_status(FILE* stream, std::string_view sjis);

// printf-style formatting into a console stream; the format and arguments are Shift-JIS.
void console_printf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
