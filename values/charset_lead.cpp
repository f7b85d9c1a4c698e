/*
 * Answers two questions about character boundaries: qln_char_length says what a lead byte
 * announces, and qln_char_size says how much of that is really present in the text. The size
 * helpers check the bytes that follow and stay within the end, so a walk that adds the returned
 * size neither overruns nor stalls. Korean and Chinese codes are looked up in the set table and
 * passed on to the East Asian functions.
 */
#include "values/charset_lead.h"

#include "core/codes.h"
#include "values/charset_cp932.h"
#include "values/charset_east_asian_lead.h"
#include "values/charset_table.h"

namespace {

unsigned char at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

bool is_euc_byte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

size_t sjis_size(std::string_view t, size_t pos)
{
    return sjis_is_lead(at(t, pos)) && pos + 1 < t.size() && sjis_is_trail(at(t, pos + 1)) ? 2 : 1;
}

size_t euc_size(std::string_view t, size_t pos)
{
    unsigned char b = at(t, pos);
    size_t left = t.size() - pos;
    // 0x8E and 0x8F are outside A1-FE, so they need their own tests. When the bytes after them do
    // not fit, they count as one byte.
    if (b == 0x8E) return left >= 2 && at(t, pos + 1) >= 0xA0 && at(t, pos + 1) <= 0xDF ? 2 : 1;
    if (b == 0x8F) return left >= 3 && is_euc_byte(at(t, pos + 1)) && is_euc_byte(at(t, pos + 2)) ? 3 : 1;
    return is_euc_byte(b) && left >= 2 && is_euc_byte(at(t, pos + 1)) ? 2 : 1;
}

size_t utf8_size(std::string_view t, size_t pos)
{
    // The announced count is an upper limit; the loop stops at the first byte that is no
    // continuation. E3 81 41 gives 2, leaving the 0x41 to be read as a character of its own.
    int further = qln_char_length(CS_UTF8, at(t, pos), nullptr);
    size_t n = 1;
    while (further-- > 0 && pos + n < t.size() && (at(t, pos + n) & 0xC0) == 0x80) ++n;
    return n;
}

size_t utf16_size(std::string_view t, size_t pos)
{
    size_t left = t.size() - pos;
    unsigned char b = at(t, pos);
    // Takes four bytes only when a high surrogate is followed by a low one. D8 00 00 41 gives 2,
    // so the unit after a lone surrogate is kept apart.
    if (b >= 0xD8 && b <= 0xDB && left >= 4 && at(t, pos + 2) >= 0xDC && at(t, pos + 2) <= 0xDF) return 4;
    // A single odd byte at the end counts as 1, which keeps the walk inside the text.
    return left >= 2 ? 2 : left;
}

// The Korean and Chinese sets; nullptr for every other code.
const oracle_charset* east_asian_set(int code)
{
    // Codes below CS_ORACLE are settled without a table search.
    if (code < CS_ORACLE) return nullptr;
    const oracle_charset* cs = qln_charset_by_code(code);
    return cs != nullptr && is_east_asian_layout(cs->layout) ? cs : nullptr;
}

}  // namespace

int qln_char_length(int code, unsigned char byte, int* position)
{
    int further = 0;
    switch (code) {
    case CS_SJIS:
        further = sjis_is_lead(byte) ? 1 : 0;
        break;
    case CS_EUC:
        further = (byte >= 0xA1 && byte <= 0xFE) || byte == 0x8E ? 1 : 0;
        break;
    case CS_UTF8:
        further = byte >= 0xF0 && byte <= 0xF7 ? 3 : byte >= 0xE0 && byte <= 0xEF ? 2 : byte >= 0xC0 && byte <= 0xDF ? 1 : 0;
        break;
    case CS_UTF16:
        further = byte >= 0xD8 && byte <= 0xDB ? 3 : 1;
        break;
    default:
        if (const oracle_charset* cs = east_asian_set(code)) further = east_asian_further_bytes(cs->layout, byte);
        break;
    }
    // Moves on by the further bytes only; the lead byte itself is left to the caller's loop step.
    if (position != nullptr) *position += further;
    return further;
}

size_t qln_char_size(int code, std::string_view text, size_t pos)
{
    if (pos >= text.size()) return 0;
    switch (code) {
    case CS_SJIS:
        return sjis_size(text, pos);
    case CS_EUC:
        return euc_size(text, pos);
    case CS_UTF8:
        return utf8_size(text, pos);
    case CS_UTF16:
        return utf16_size(text, pos);
    default:
        if (const oracle_charset* cs = east_asian_set(code)) return east_asian_char_size(cs->layout, text, pos);
        // Codes without a multibyte rule here, single-byte sets and CS_JIS among them, are walked
        // byte by byte.
        return 1;
    }
}
