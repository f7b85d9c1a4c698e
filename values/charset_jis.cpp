/*
 * Converts between Shift-JIS and the two other Japanese encodings by treating the JIS X 0208 row
 * and cell as the common form. EUC-JP is that code with 0x80 added to both bytes, and JIS is the
 * code itself between escape sequences, so the four converters differ mainly in how they find
 * characters. Each loop steps one byte, and a branch that takes more advances i itself.
 */
#include "values/charset_jis.h"

#include "values/charset_cp932.h"

namespace {

constexpr char REPLACEMENT = '?';

struct byte_pair {
    unsigned char first;
    unsigned char second;
};

bool is_jis_byte(unsigned char b) { return b >= 0x21 && b <= 0x7E; }
bool is_euc_byte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }
// Half-width katakana, with 0xA0 which Shift-JIS leaves undefined but which travels the
// same way.
bool is_kana_byte(unsigned char b) { return b >= 0xA0 && b <= 0xDF; }

unsigned char at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// JIS X 0208 code (rows and cells 0x21-0x7E) to Shift-JIS.
byte_pair jis_to_sjis_pair(unsigned char j1, unsigned char j2)
{
    // Two JIS rows share one lead byte. The jump after row 0x5E skips the half-width katakana: row
    // 0x5E gives 0x9F and row 0x5F gives 0xE0.
    unsigned char s1 = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
    unsigned char s2;
    // The odd row of the two takes trails 40-9E, leaving out 0x7F, and the even row takes 9F-FC.
    // For JIS 49 3D the lead is 0x25 + 0x70 = 0x95 and the trail 0x3D + 0x1F = 0x5C.
    if (j1 & 1) {
        s2 = static_cast<unsigned char>(j2 + (j2 <= 0x5F ? 0x1F : 0x20));
    } else {
        s2 = static_cast<unsigned char>(j2 + 0x7E);
    }
    return {s1, s2};
}

// Shift-JIS double-byte character to its JIS code; false when the row lies beyond 94.
bool sjis_to_jis_pair(unsigned char s1, unsigned char s2, byte_pair& jis)
{
    // Starts from the even row of the pair; a trail below 0x9F moves it back to the odd one. For
    // 95 5C: 0x25 * 2 = 0x4A, less 1 is 0x49, and the cell is 0x5C - 0x1F = 0x3D.
    int row = (s1 <= 0x9F ? s1 - 0x70 : s1 - 0xB0) * 2;
    int cell;
    if (s2 >= 0x9F) {
        cell = s2 - 0x7E;
    } else {
        row -= 1;
        cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    }
    // Lead 0xEF still reaches row 0x7E, but 0xF0 gives at least 0x7F and is refused. `jis` is left
    // untouched then.
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return false;
    jis = {static_cast<unsigned char>(row), static_cast<unsigned char>(cell)};
    return true;
}

void append(std::string& out, byte_pair p)
{
    out.push_back(static_cast<char>(p.first));
    out.push_back(static_cast<char>(p.second));
}

bool has_sjis_pair(std::string_view in, size_t i)
{
    return sjis_is_lead(at(in, i)) && i + 1 < in.size() && sjis_is_trail(at(in, i + 1));
}

// Escape sequences of ISO-2022-JP: 1 starts a JIS X 0208 run, 0 ends one, -1 neither.
int escape_kind(std::string_view in, size_t i)
{
    // An escape cut off by the end of the text is no escape; its bytes are handled like any
    // others.
    if (at(in, i) != 0x1B || i + 2 >= in.size()) return -1;
    unsigned char a = at(in, i + 1);
    unsigned char b = at(in, i + 2);
    if (a == '$' && (b == 'B' || b == '@')) return 1;
    if (a == '(' && (b == 'B' || b == 'J')) return 0;
    return -1;
}

const char ESC_TO_KANJI[] = "\x1B$B";
const char ESC_TO_ASCII[] = "\x1B(B";

}  // namespace

void euc_to_sjis(std::string_view in, std::string& out, size_t* replaced)
{
    size_t lost = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char b = at(in, i);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else if (b == 0x8E && i + 1 < in.size() && is_kana_byte(at(in, i + 1))) {
            out.push_back(static_cast<char>(at(in, ++i)));
        } else if (b == 0x8F && i + 2 < in.size() && is_euc_byte(at(in, i + 1)) && is_euc_byte(at(in, i + 2))) {
            // A whole three-byte character becomes one '?' and counts as one loss; the two further
            // bytes are skipped with it.
            out.push_back(REPLACEMENT);
            ++lost;
            i += 2;
        } else if (is_euc_byte(b) && i + 1 < in.size() && is_euc_byte(at(in, i + 1))) {
            append(out, jis_to_sjis_pair(b - 0x80, at(in, ++i) - 0x80));
        } else {
            out.push_back(REPLACEMENT);
            ++lost;
        }
    }
    // Added, not assigned, so that several conversions can share one counter.
    if (replaced != nullptr) *replaced += lost;
}

void sjis_to_euc(std::string_view in, std::string& out, size_t* replaced)
{
    size_t lost = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char b = at(in, i);
        byte_pair jis{};
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else if (is_kana_byte(b)) {
            out.push_back('\x8E');
            out.push_back(static_cast<char>(b));
        } else if (has_sjis_pair(in, i)) {
            bool ok = sjis_to_jis_pair(b, at(in, i + 1), jis);
            // The pair is consumed whether or not it has a JIS form, so one character gives one
            // '?' and its trail byte is not read again as a character.
            ++i;
            if (ok) {
                append(out, {static_cast<unsigned char>(jis.first + 0x80), static_cast<unsigned char>(jis.second + 0x80)});
            } else {
                out.push_back(REPLACEMENT);
                ++lost;
            }
        } else {
            out.push_back(REPLACEMENT);
            ++lost;
        }
    }
    if (replaced != nullptr) *replaced += lost;
}

void sjis_to_jis(std::string_view in, std::string& out, size_t* replaced)
{
    size_t lost = 0;
    bool in_run = false;
    for (size_t i = 0; i < in.size(); ++i) {
        byte_pair jis{};
        // True only for a pair that also has a JIS code. A '?' or a single byte therefore counts
        // as outside a run, and the escape back to ASCII is written before it.
        bool pair = has_sjis_pair(in, i) && sjis_to_jis_pair(at(in, i), at(in, i + 1), jis);
        // Escapes are written only where the state changes, so neighbouring double-byte characters
        // share one run.
        if (pair != in_run) {
            out += pair ? ESC_TO_KANJI : ESC_TO_ASCII;
            in_run = pair;
        }
        if (pair) {
            append(out, jis);
            ++i;
        } else if (has_sjis_pair(in, i) || sjis_is_lead(at(in, i))) {
            out.push_back(REPLACEMENT);
            ++lost;
            // A whole pair without a JIS code goes as one character; a lead byte without a valid
            // trail goes alone, and the byte after it is read by itself.
            if (has_sjis_pair(in, i)) ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    // Without this, text that ends in a double-byte character would leave the reader in two-byte
    // mode.
    if (in_run) out += ESC_TO_ASCII;
    if (replaced != nullptr) *replaced += lost;
}

void jis_to_sjis(std::string_view in, std::string& out, size_t* replaced)
{
    size_t lost = 0;
    bool in_run = false;
    for (size_t i = 0; i < in.size(); ++i) {
        int esc = escape_kind(in, i);
        if (esc >= 0) {
            in_run = esc == 1;
            // Skips two of the three escape bytes; the loop's own step takes the third.
            i += 2;
        } else if (in_run && is_jis_byte(at(in, i))) {
            // Inside a run, bytes outside 21-7E, such as a line feed, are copied and do not end
            // it. A first byte without a partner becomes '?', and the next byte is examined
            // afresh.
            if (i + 1 < in.size() && is_jis_byte(at(in, i + 1))) {
                append(out, jis_to_sjis_pair(at(in, i), at(in, i + 1)));
                ++i;
            } else {
                out.push_back(REPLACEMENT);
                ++lost;
            }
        } else {
            out.push_back(in[i]);
        }
    }
    if (replaced != nullptr) *replaced += lost;
}
