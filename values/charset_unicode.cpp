/*
 * Converts UTF-8 and big-endian UTF-16 to and from 16-bit units, appending to the caller's string
 * without clearing it. UTF-8 input is decoded to code points one sequence at a time and then split
 * into units; the way back joins surrogate pairs before encoding. Malformed UTF-8, unpaired
 * surrogates on the way to UTF-8 and an odd last byte turn into U+FFFD and are counted, so
 * conversion never stops early.
 */
#include "values/charset_unicode.h"

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence a lead byte announces and the bits it carries; 0 for a byte
// that cannot start a sequence.
int sequence_length(unsigned char lead, char32_t& bits)
{
    // C0 and C1 could only start overlong forms and F5 to FF only values above U+10FFFF, so they
    // are refused here along with stray continuation bytes.
    if (lead < 0x80) { bits = lead; return 1; }
    if (lead >= 0xC2 && lead <= 0xDF) { bits = lead & 0x1F; return 2; }
    if (lead >= 0xE0 && lead <= 0xEF) { bits = lead & 0x0F; return 3; }
    if (lead >= 0xF0 && lead <= 0xF4) { bits = lead & 0x07; return 4; }
    return 0;
}

// The smallest code point each sequence length may carry (shorter forms are overlong).
constexpr char32_t MIN_CODE_POINT[] = {0, 0, 0x80, 0x800, 0x10000};

// Lies above U+10FFFF, so no decoded character can equal it; a genuine U+FFFD in the input is
// therefore not counted as a loss.
constexpr char32_t MALFORMED = 0xFFFFFFFF;

// Decodes one sequence at pos; advances pos past it (or past its malformed prefix, giving
// MALFORMED).
char32_t decode_one(std::string_view in, size_t& pos)
{
    char32_t cp = 0;
    int len = sequence_length(static_cast<unsigned char>(in[pos]), cp);
    // Stepping past the lead byte before any test guarantees progress, so the loop in
    // utf8_to_units ends on any input.
    ++pos;
    if (len == 0) return MALFORMED;
    for (int i = 1; i < len; ++i) {
        // The byte that breaks the sequence is not consumed: E3 41 gives one MALFORMED, and the
        // next call reads 41 as 'A'.
        if (pos >= in.size() || !is_continuation(static_cast<unsigned char>(in[pos]))) {
            return MALFORMED;
        }
        // Each continuation byte adds six bits: E3 81 82 goes from 3 to 0xC1 to 0x3042.
        cp = (cp << 6) | (static_cast<unsigned char>(in[pos]) & 0x3F);
        ++pos;
    }
    // Catches what the lead byte alone cannot show: E0 80 80 is overlong, ED A0 80 is a surrogate
    // and F4 90 80 80 is 0x110000. The whole sequence is already consumed, so it counts once.
    if (cp < MIN_CODE_POINT[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return MALFORMED;
    }
    return cp;
}

// Does no checking of its own; units_to_utf8 has replaced lone surrogates before calling.
void append_utf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void code_point_to_units(char32_t cp, std::u16string& out)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // Leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, which gives D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void utf8_to_units(std::string_view in, std::u16string& out, size_t* replaced)
{
    size_t pos = 0;
    size_t lost = 0;
    while (pos < in.size()) {
        char32_t cp = decode_one(in, pos);
        if (cp == MALFORMED) {
            cp = UNICODE_REPLACEMENT;
            ++lost;
        }
        code_point_to_units(cp, out);
    }
    // Adds to the caller's count rather than setting it, so one counter can run over several
    // calls.
    if (replaced != nullptr) *replaced += lost;
}

void units_to_utf8(std::u16string_view in, std::string& out, size_t* replaced)
{
    size_t lost = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t u = in[i];
        // The bound is tested before in[i + 1] is read, so a high surrogate at the very end falls
        // to the replacement branch.
        if (is_high_surrogate(u) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) {
            u = 0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            // Skips the low half just joined; without this it would be replaced as unpaired on the
            // next round.
            ++i;
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            u = UNICODE_REPLACEMENT;
            ++lost;
        }
        append_utf8(u, out);
    }
    if (replaced != nullptr) *replaced += lost;
}

void utf16be_to_units(std::string_view in, std::u16string& out, size_t* replaced)
{
    size_t i = 0;
    // Surrogates are not checked for pairing here. Writing the bound as i + 1 keeps empty input
    // from wrapping size() - 1.
    for (; i + 1 < in.size(); i += 2) {
        out.push_back(static_cast<char16_t>((static_cast<unsigned char>(in[i]) << 8) |
                                            static_cast<unsigned char>(in[i + 1])));
    }
    if (i < in.size()) {
        out.push_back(UNICODE_REPLACEMENT);
        if (replaced != nullptr) ++*replaced;
    }
}

void units_to_utf16be(std::u16string_view in, std::string& out)
{
    // Units go out unchanged, high byte first, so unpaired surrogates are kept and there is
    // nothing to count.
    for (char16_t u : in) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    }
}
