// The conversion entry between any two character-set codes of core/codes.h, in place.
// It prepares a charset_converter (values/charset_converter.h) per call; code that
// converts many values prepares one and keeps it.
//
// Routes: Shift-JIS (code page 932) to and from UTF-8 and UTF-16 through 16-bit code
// units; UTF-8 to and from UTF-16 directly; EUC-JP and JIS to and from Shift-JIS by
// arithmetic; every other pair in two steps through Shift-JIS, so characters that code
// page 932 lacks are lost on those routes (even between EUC-JP and UTF-8). The other
// Oracle sets (codes from CS_ORACLE on) convert to those five as the converter does.
// UTF-16 is big-endian, as in the dumps.
//
// Nothing is refused: malformed input and characters the target lacks are replaced
// (by '?' in Shift-JIS, EUC-JP and JIS; by U+30FB for undecodable Shift-JIS; by U+FFFD
// for malformed UTF-8 or UTF-16), and the result is never cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Converts text (its size is the length; it may hold zero bytes) from one code to the
// other in place; the string grows as the text does. Equal codes (but for names carried
// in Shift-JIS, values/charset_display.h), a target outside CS_JIS to CS_UTF16, and a
// source the converter does not know leave it unchanged.
// Returns RTN_OK, or RTN_NOMEMORY with the text unchanged.
int qln_convert_charset(int from, int to, std::string& text);

// Appends the text converted from one code to the other to out, or the text itself where
// qln_convert_charset would leave it unchanged: for callers that convert into a text of
// their own. Returns RTN_OK, or RTN_NOMEMORY with out holding part of the result.
int qln_convert_charset_append(int from, int to, std::string_view in, std::string& out);

// qln_charset_put_utf8 with the converter qln_convert_charset_append uses from `from` to
// UTF-8: the text written straight into `out`, or -1 where the route cannot.
long qln_convert_charset_put_utf8(int from, std::string_view in, char* out, size_t* replaced);

// The same on a caller's fixed buffer of capacity bytes holding *length bytes. On
// success *length is the converted length and the text is followed by a zero byte (two
// for UTF-16), which the length does not count. Returns RTN_OVERFLOW, with buffer and
// length unchanged, when the result and its terminator do not fit; RTN_NOMEMORY when a
// work area cannot be allocated; RTN_INVALID for a null pointer or a negative length or
// one beyond capacity.
int qln_convert_charset_buffer(int from, int to, char* buffer, int32_t* length, size_t capacity);
