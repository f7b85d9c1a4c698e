// UTF-8 and big-endian UTF-16 to and from 16-bit code units in machine order, the
// pivot form of the conversions between character sets.
#pragma once

#include <string>
#include <string_view>

constexpr char16_t UNICODE_REPLACEMENT = 0xFFFD;

// Appends a code point (at most U+10FFFF) as one unit or a surrogate pair.
void code_point_to_units(char32_t cp, std::u16string& out);

// Decodes UTF-8 and appends the code units. Each malformed sequence (stray continuation
// byte, overlong form, encoded surrogate, value above U+10FFFF, sequence cut short by
// the end of the text or by a byte that does not continue it) becomes one U+FFFD.
// Each U+FFFD made adds 1 to *replaced (when given), here and below.
void utf8_to_units(std::string_view in, std::u16string& out, size_t* replaced = nullptr);

// Encodes code units as UTF-8 and appends them; an unpaired surrogate becomes U+FFFD.
void units_to_utf8(std::u16string_view in, std::string& out, size_t* replaced = nullptr);

// Reads big-endian UTF-16 and appends the code units; a lone byte at the end becomes U+FFFD.
void utf16be_to_units(std::string_view in, std::u16string& out, size_t* replaced = nullptr);

// Writes code units as big-endian UTF-16 and appends them.
void units_to_utf16be(std::u16string_view in, std::string& out);

// True for the first and second halves of a surrogate pair.
inline bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
