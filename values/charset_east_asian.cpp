/*
 * Turns multibyte text into 16-bit units by array lookup, with the arrays filled once per set by
 * running each candidate sequence through the C library's converter. east_asian_table_for builds
 * and caches a table; east_asian_to_units then walks the text, and the size east_asian_char_size
 * gives for a character picks the array to index. The pair probe asks the same size function, so
 * the slots it fills are those the walk can reach. Slots start as NONE, and an undefined code or a
 * missing converter leaves them so.
 */
#include "values/charset_east_asian.h"

#include <memory>
#include <mutex>
#include <vector>

#include "values/charset_east_asian_lead.h"
#include "values/charset_iconv.h"
#include "values/charset_unicode.h"

namespace {

// Lies far above the last code point, 0x10FFFF. It has the SEVERAL bit set as well, so a decoded
// value must be compared with NONE before that flag is tested.
constexpr char32_t NONE = 0xFFFFFFFF;
// A sequence that decodes to more than one code point (HKSCS has a few letters with a
// combining mark) keeps this flag and an index into the table's `several`.
constexpr char32_t SEVERAL = 0x80000000;

// GB18030 four-byte codes: the BMP part runs from 81 30 81 30 to 84 31 A4 39 (39420
// codes, from the table); the supplementary planes follow arithmetically from 90 30 81 30.
constexpr size_t GB18030_BMP_CODES = 39420;
// EUC-TW four-byte codes: 16 planes of 94 x 94.
constexpr size_t CNS_PLANE = 94 * 94;
constexpr size_t CNS_PLANES = 16;

// Gives 128 rows of 256 slots, matching the 0x8000 entries of `two`; the lead must be 0x80 or
// more. B3 5C lands at 0x335C.
size_t two_index(unsigned char lead, unsigned char trail) { return static_cast<size_t>(lead - 0x80) << 8 | trail; }

// Reads the four bytes as one mixed-radix number whose last three digits have bases 10, 126 and
// 10. For 84 31 A4 39: 3 * 10 + 1 = 31, 31 * 126 + 35 = 3941, 3941 * 10 + 9 = 39419, the last of
// the 39420 table codes.
size_t gb18030_linear(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4)
{
    return ((static_cast<size_t>(b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

// Expects a plane byte A1-B0 and two bytes A1-FE, which euc_tw_four has checked; anything else
// would index outside `four`.
size_t euc_tw_index(unsigned char plane, unsigned char b3, unsigned char b4)
{
    return static_cast<size_t>(plane - 0xA1) * CNS_PLANE + static_cast<size_t>(b3 - 0xA1) * 94 + (b4 - 0xA1);
}

}  // namespace

struct east_asian_table {
    charset_layout layout;
    bool ok = false;
    std::vector<char32_t> one = std::vector<char32_t>(0x80, NONE);  // single bytes 0x80-0xFF
    std::vector<char32_t> two = std::vector<char32_t>(0x8000, NONE);
    std::vector<char32_t> four;
    // Filled during the probes and read-only afterwards; an entry's position is stored in the
    // slot, so entries must not be reordered or removed.
    std::vector<std::u32string> several;

    explicit east_asian_table(const oracle_charset& cs) : layout(cs.layout)
    {
        iconv_handle cd = iconv_converter("UTF-32BE", cs.iconv_name);
        // Leaves `ok` false, `four` empty and the other arrays full of NONE, so decoding still
        // works and yields replacements.
        if (!cd) return;
        probe_single_bytes(cd.get());
        probe_pairs(cd.get());
        if (layout == charset_layout::gb18030) probe_gb18030(cd.get());
        if (layout == charset_layout::euc_tw) probe_euc_tw(cd.get());
        ok = true;
    }

    char32_t decode(void* cd, std::string_view seq)
    {
        std::u32string cps = utf32be_code_points(iconv_one(cd, seq));
        if (cps.empty()) return NONE;
        if (cps.size() == 1) return cps[0];
        several.push_back(cps);
        return SEVERAL | static_cast<char32_t>(several.size() - 1);
    }

    // A lead byte by itself is an incomplete sequence to the converter, so its slot stays NONE.
    // That is what turns a stray or cut-off lead byte into a replacement later.
    void probe_single_bytes(void* cd)
    {
        for (unsigned b = 0x80; b <= 0xFF; ++b) {
            char s[1] = {static_cast<char>(b)};
            // Only a byte the layout reads alone may stand for a character by itself.
            if (east_asian_char_size(layout, {s, 1}, 0) == 1) one[b - 0x80] = decode(cd, {s, 1});
        }
    }

    void probe_pairs(void* cd)
    {
        for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
            // No layout has a trail byte below 0x40, so starting there misses nothing.
            for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
                char s[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (east_asian_char_size(layout, {s, 2}, 0) != 2) continue;
                two[two_index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] =
                    decode(cd, {s, 2});
            }
        }
    }

    void probe_gb18030(void* cd)
    {
        four.assign(GB18030_BMP_CODES, NONE);
        for (size_t i = 0; i < GB18030_BMP_CODES; ++i) {
            // The inverse of gb18030_linear: 12600 codes per first byte, 1260 per second, 10 per
            // third. For i = 39419 this gives 3, 1, 35 and 9, hence 84 31 A4 39.
            char s[4] = {static_cast<char>(0x81 + i / 12600), static_cast<char>(0x30 + i / 1260 % 10),
                         static_cast<char>(0x81 + i / 10 % 126), static_cast<char>(0x30 + i % 10)};
            four[i] = decode(cd, {s, 4});
        }
    }

    void probe_euc_tw(void* cd)
    {
        four.assign(CNS_PLANES * CNS_PLANE, NONE);
        for (size_t i = 0; i < four.size(); ++i) {
            // The inverse of euc_tw_index, so slot i holds the character whose bytes index back to
            // i.
            char s[4] = {'\x8E', static_cast<char>(0xA1 + i / CNS_PLANE), static_cast<char>(0xA1 + i / 94 % 94),
                         static_cast<char>(0xA1 + i % 94)};
            four[i] = decode(cd, {s, 4});
        }
    }

    char32_t four_byte(const unsigned char* b) const
    {
        if (four.empty()) return NONE;
        if (layout == charset_layout::euc_tw) return four[euc_tw_index(b[1], b[2], b[3])];
        size_t linear = gb18030_linear(b[0], b[1], b[2], b[3]);
        if (linear < GB18030_BMP_CODES) return four[linear];
        // Codes between the end of the BMP table and 90 30 81 30 stand for no character here;
        // without this test the subtraction below would wrap.
        if (b[0] < 0x90) return NONE;
        char32_t cp = 0x10000 + static_cast<char32_t>(gb18030_linear(b[0], b[1], b[2], b[3]) -
                                                       gb18030_linear(0x90, 0x30, 0x81, 0x30));
        // The four-byte form has room for more codes than Unicode has code points: E3 32 9A 35
        // gives exactly 0x10FFFF, and the codes after it are undefined.
        return cp <= 0x10FFFF ? cp : NONE;
    }
};

const east_asian_table& east_asian_table_for(const oracle_charset& cs)
{
    // Held while a table is built too, so a second thread asking for the same set waits instead of
    // probing it again.
    static std::mutex lock;
    // Keyed by the address of the set, not its contents. The unique_ptr keeps each table in place
    // when the vector grows, so references already handed out stay valid.
    static std::vector<std::pair<const oracle_charset*, std::unique_ptr<east_asian_table>>> built;
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [set, table] : built) {
        if (set == &cs) return *table;
    }
    built.emplace_back(&cs, std::make_unique<east_asian_table>(cs));
    return *built.back().second;
}

bool east_asian_table_ok(const east_asian_table& t) { return t.ok; }

size_t east_asian_to_units(const east_asian_table& t, std::string_view in, std::u16string& out)
{
    size_t lost = 0;
    for (size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Is 1, 2 or 4, never 0, because i is inside the text; the loop therefore always moves on,
        // and the bytes read through p exist.
        size_t n = east_asian_char_size(t.layout, in, i);
        const auto* p = reinterpret_cast<const unsigned char*>(in.data() + i);
        char32_t cp = n == 1 ? t.one[b - 0x80] : n == 2 ? t.two[two_index(p[0], p[1])] : t.four_byte(p);
        i += n;
        if (cp == NONE) {
            out.push_back(UNICODE_REPLACEMENT);
            ++lost;
        } else if (cp & SEVERAL) {
            // Clearing the flag leaves the index into `several`; all code points of the sequence
            // are appended in order.
            for (char32_t c : t.several[cp & ~SEVERAL]) code_point_to_units(c, out);
        } else {
            code_point_to_units(cp, out);
        }
    }
    return lost;
}
