/*
 * Finds where a character ends from byte ranges alone, without any conversion table.
 * east_asian_char_size looks at the following bytes and accepts a multibyte form only when all of
 * them fit, while east_asian_further_bytes judges the lead byte by itself. Both rest on is_lead
 * and handle EUC-TW's 0x8E ahead of it.
 */
#include "values/charset_east_asian_lead.h"

namespace {

bool in(unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

bool is_lead(charset_layout layout, unsigned char b)
{
    switch (layout) {
    case charset_layout::euc_pair:
    case charset_layout::euc_tw:
        return in(b, 0xA1, 0xFE);
    case charset_layout::uhc:
    case charset_layout::gbk:
    case charset_layout::gb18030:
    case charset_layout::big5:
        return in(b, 0x81, 0xFE);
    default:
        return false;
    }
}

bool is_trail(charset_layout layout, unsigned char b)
{
    switch (layout) {
    case charset_layout::euc_pair:
    case charset_layout::euc_tw:
        return in(b, 0xA1, 0xFE);
    case charset_layout::uhc:
        return in(b, 0x41, 0x5A) || in(b, 0x61, 0x7A) || in(b, 0x81, 0xFE);
    case charset_layout::gbk:
    case charset_layout::gb18030:
        return in(b, 0x40, 0x7E) || in(b, 0x80, 0xFE);
    case charset_layout::big5:
        return in(b, 0x40, 0x7E) || in(b, 0xA1, 0xFE);
    default:
        return false;
    }
}

unsigned char at(std::string_view t, size_t i) { return static_cast<unsigned char>(t[i]); }

bool is_digit(unsigned char b) { return in(b, 0x30, 0x39); }

// GB18030's four-byte form: lead, digit, lead, digit.
bool gb18030_four(std::string_view t, size_t pos)
{
    // The callers pass a pos inside the text, so the subtraction cannot wrap. The first byte is
    // not looked at here; is_lead has already accepted it.
    return t.size() - pos >= 4 && is_digit(at(t, pos + 1)) && in(at(t, pos + 2), 0x81, 0xFE) &&
           is_digit(at(t, pos + 3));
}

// EUC-TW's four-byte form: 0x8E, a plane byte A1-B0, then a pair.
bool euc_tw_four(std::string_view t, size_t pos)
{
    return t.size() - pos >= 4 && in(at(t, pos + 1), 0xA1, 0xB0) && in(at(t, pos + 2), 0xA1, 0xFE) &&
           in(at(t, pos + 3), 0xA1, 0xFE);
}

}  // namespace

size_t east_asian_char_size(charset_layout layout, std::string_view text, size_t pos)
{
    if (pos >= text.size()) return 0;
    unsigned char b = at(text, pos);
    if (b < 0x80) return 1;
    // 0x8E is outside EUC-TW's lead range A1-FE, so the is_lead test below would report a whole
    // four-byte character as a single byte.
    if (layout == charset_layout::euc_tw && b == 0x8E) return euc_tw_four(text, pos) ? 4 : 1;
    if (!is_lead(layout, b)) return 1;
    // A digit 30-39 is never a GB18030 trail byte, so the two forms cannot be confused. A
    // four-byte character cut short fails the trail test below and counts as its lead byte alone.
    if (layout == charset_layout::gb18030 && gb18030_four(text, pos)) return 4;
    return pos + 1 < text.size() && is_trail(layout, at(text, pos + 1)) ? 2 : 1;
}

int east_asian_further_bytes(charset_layout layout, unsigned char byte)
{
    if (layout == charset_layout::euc_tw && byte == 0x8E) return 3;
    return is_lead(layout, byte) ? 1 : 0;
}
