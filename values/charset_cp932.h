// Code page 932 (Shift-JIS with the NEC and IBM vendor extensions) to and from 16-bit
// code units, as the C library's "CP932" converter has it and with Microsoft's byte values
// that it leaves out. The tables are generated from that converter (tools/cp932_table)
// and laid out for lookup on first use.
#pragma once

#include <string>
#include <string_view>

// What an undecodable byte or pair of code page 932 becomes (katakana middle dot, the
// code page's default Unicode character).
constexpr char16_t CP932_DEFAULT_UNIT = 0x30FB;

// What a character that code page 932 cannot hold becomes.
constexpr char CP932_DEFAULT_CHAR = '?';

// True when the byte may start a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool sjis_is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// True when the byte may be the second byte of a double-byte character.
inline bool sjis_is_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Decodes code page 932 and appends the code units. A lead byte with a valid second
// byte that names no character gives one CP932_DEFAULT_UNIT for the pair; a lead byte
// without a valid second byte (also at the end of the text) gives one for itself and the
// next byte is read on its own. Each default unit so produced adds 1 to *replaced
// (when given).
void cp932_to_units(std::string_view in, std::u16string& out, size_t* replaced = nullptr);

// Encodes code units in code page 932 and appends them. Characters the code page lacks
// take the C library's one-way mapping where it has one (U+301C WAVE DASH to 0x81 0x60,
// U+00A5 YEN SIGN to 0x5C, ...), otherwise CP932_DEFAULT_CHAR; a surrogate pair or an
// unpaired surrogate gives one CP932_DEFAULT_CHAR. Each default character adds 1 to
// *replaced (when given), except for U+FFFD: that character was lost before.
void units_to_cp932(std::u16string_view in, std::string& out, size_t* replaced = nullptr);
