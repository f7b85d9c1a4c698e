// The prepared conversions from every Oracle set the table knows: checked against the
// C library's own converter over each set's whole repertoire, at character boundaries,
// and in the count of replaced characters.
#include <gtest/gtest.h>

#include "core/codes.h"
#include "tests/values/charset_families.h"
#include "tests/values/charset_test_bytes.h"
#include "tests/values/iconv_text.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/charset_lead.h"
#include "values/charset_table.h"

// Test names and failure reports show the set's name rather than its address.
void PrintTo(const oracle_charset* cs, std::ostream* os) { *os << cs->name; }

namespace {

int code_of(const char* oracle_name) { return qln_charset_by_name(oracle_name)->code; }

struct converted {
    std::string text;
    size_t replaced;
};

converted convert(int from, int to, std::string_view in)
{
    charset_converter cv;
    EXPECT_EQ(qln_charset_converter(from, to, &cv), RTN_OK);
    converted c{"", 0};
    c.replaced = qln_charset_run(cv, in, c.text);
    return c;
}

std::vector<const oracle_charset*> sets_of(bool single_byte)
{
    std::vector<const oracle_charset*> sets;
    for (const oracle_charset& cs : qln_charset_table()) {
        if (cs.code >= CS_ORACLE && (cs.layout == charset_layout::single_byte) == single_byte) sets.push_back(&cs);
    }
    return sets;
}

std::string utf32be(char32_t cp)
{
    return {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16 & 0xFF), static_cast<char>(cp >> 8 & 0xFF),
            static_cast<char>(cp & 0xFF)};
}

size_t code_points(std::string_view utf8)
{
    size_t n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string set_label(const testing::TestParamInfo<const oracle_charset*>& info) { return info.param->name; }

class SingleByteSet : public testing::TestWithParam<const oracle_charset*> {};
class EastAsianSet : public testing::TestWithParam<const oracle_charset*> {};

}  // namespace

// Every byte the C library decodes comes out as the same character in UTF-8 and UTF-16
// and goes back to itself; every other byte is one replaced character.
TEST_P(SingleByteSet, EveryByteMatchesTheCLibrary)
{
    const oracle_charset& cs = *GetParam();
    for (unsigned b = 0; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        std::optional<std::string> reference = iconv_text("UTF-8", cs.iconv_name, byte);
        converted utf8 = convert(cs.code, CS_UTF8, byte);
        converted utf16 = convert(cs.code, CS_UTF16, byte);
        if (reference) {
            EXPECT_EQ(to_hex(utf8.text), to_hex(*reference)) << std::hex << b;
            EXPECT_EQ(utf8.replaced, 0u);
            EXPECT_EQ(iconv_text(cs.iconv_name, "UTF-8", utf8.text), byte) << std::hex << b;
            EXPECT_EQ(iconv_text(cs.iconv_name, "UTF-16BE", utf16.text), byte) << std::hex << b;
        } else {
            EXPECT_EQ(to_hex(utf8.text), "EF BF BD") << std::hex << b;
            EXPECT_EQ(to_hex(utf16.text), "FF FD") << std::hex << b;
            EXPECT_EQ(utf8.replaced + utf16.replaced, 2u);
        }
    }
}

// The set's repertoire: every BMP character and two supplementary planes that the C
// library can write in the set, written one after the other, reads back exactly as the
// C library reads it and returns to the same bytes.
TEST_P(EastAsianSet, WholeRepertoireMatchesTheCLibrary)
{
    const oracle_charset& cs = *GetParam();
    iconv_handle to_set = iconv_converter(cs.iconv_name, "UTF-32BE");
    ASSERT_NE(to_set, nullptr);
    std::string stored;
    for (char32_t cp = 0x80; cp < 0x30000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        stored += iconv_one(to_set.get(), utf32be(cp));
    }
    ASSERT_GT(stored.size(), 10000u);
    converted utf8 = convert(cs.code, CS_UTF8, stored);
    EXPECT_EQ(utf8.replaced, 0u);
    std::optional<std::string> reference = iconv_text("UTF-8", cs.iconv_name, stored);
    ASSERT_TRUE(reference.has_value());
    EXPECT_TRUE(utf8.text == *reference);
    EXPECT_TRUE(iconv_text(cs.iconv_name, "UTF-8", utf8.text) == stored);
    converted utf16 = convert(cs.code, CS_UTF16, stored);
    EXPECT_EQ(utf16.replaced, 0u);
    EXPECT_TRUE(iconv_text(cs.iconv_name, "UTF-16BE", utf16.text) == stored);
}

INSTANTIATE_TEST_SUITE_P(Sets, SingleByteSet, testing::ValuesIn(sets_of(true)), set_label);
INSTANTIATE_TEST_SUITE_P(Sets, EastAsianSet, testing::ValuesIn(sets_of(false)), set_label);

// A character's second byte is never read as a character of its own, and a byte that
// cannot be a second byte is never taken as one.
TEST(CharsetEastAsian, CharacterBoundaries)
{
    struct {
        const char* set;
        const char* hex;
        size_t pos;
        size_t size;
    } cases[] = {
        {"ZHT16BIG5", "B35C", 0, 2},           // 許: the 0x5C belongs to it
        {"ZHT16BIG5", "B35C", 1, 1},           // read from the middle: a byte of its own
        {"ZHT16BIG5", "A578", 0, 2},           // 台: a letter as second byte
        {"ZHT16BIG5", "A4 22", 0, 1},          // a quote is never a second byte
        {"ZHT16BIG5", "41 A4", 1, 1},          // lead byte at the end
        {"ZHT16MSWIN950", "A55C", 0, 2},
        {"ZHT16HKSCS", "8862", 0, 2},
        {"ZHS16GBK", "815C", 0, 2},            // 乗
        {"ZHS16GBK", "81 7F", 0, 1},
        {"ZHS16GBK", "80", 0, 1},              // the euro sign is one byte
        {"ZHS16CGB231280", "D6D0", 0, 2},
        {"ZHS16CGB231280", "D6 5C", 0, 1},
        {"ZHS32GB18030", "95328236", 0, 4},    // U+20000: digits as second and fourth bytes
        {"ZHS32GB18030", "81308938", 0, 4},    // ß
        {"ZHS32GB18030", "9532 82", 0, 1},     // four-byte form cut short
        {"ZHS32GB18030", "D6D0", 0, 2},
        {"KO16MSWIN949", "8C63", 0, 2},        // 똠: a letter as second byte
        {"KO16MSWIN949", "8C 5C", 0, 1},
        {"KO16KSC5601", "B0A2", 0, 2},
        {"KO16KSC5601", "B0 41", 0, 1},
        {"ZHT32EUC", "8EA3C3B7", 0, 4},        // plane 3
        {"ZHT32EUC", "8EA3C3", 0, 1},
        {"ZHT32EUC", "8EB1A1A1", 0, 1},        // no plane 17
        {"ZHT32EUC", "C4E3", 0, 2},
        {"WE8MSWIN1252", "80E9", 0, 1},
        {"ZHT16BIG5", "B35C", 2, 0},           // at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qln_char_size(code_of(c.set), hex_bytes(c.hex), c.pos), c.size) << c.set << " " << c.hex << " @" << c.pos;
    }

    struct {
        const char* set;
        unsigned byte;
        int further;
    } leads[] = {
        {"ZHT16BIG5", 0xA4, 1},  {"ZHT16BIG5", 0x5C, 0},    {"ZHT16BIG5", 0x80, 0},  {"ZHS16GBK", 0x81, 1},
        {"ZHS16GBK", 0xFF, 0},   {"ZHS32GB18030", 0x95, 1}, {"ZHT32EUC", 0x8E, 3},   {"ZHT32EUC", 0xA1, 1},
        {"KO16KSC5601", 0x81, 0}, {"KO16MSWIN949", 0x81, 1}, {"WE8MSWIN1252", 0xE9, 0},
    };
    for (const auto& c : leads) {
        int pos = 0;
        EXPECT_EQ(qln_char_length(code_of(c.set), static_cast<unsigned char>(c.byte), &pos), c.further)
            << c.set << " " << std::hex << c.byte;
        EXPECT_EQ(pos, c.further);
    }
}

// What is replaced, by what, and how it is counted: undecodable source bytes (each on
// its own, so the byte after a broken lead byte stays itself) and characters the
// Japanese sets lack; text that was lost before (U+FFFD) is not counted again.
TEST(CharsetConverter, ReplacementsAndTheirCount)
{
    struct {
        const char* from;
        int to;
        const char* in;
        const char* out;
        size_t replaced;
    } cases[] = {
        {"ZHT16BIG5", CS_UTF8, "A4 22", "EF BF BD 22", 1},
        {"ZHT16BIG5", CS_UTF8, "41 A4", "41 EF BF BD", 1},
        {"ZHT16BIG5", CS_UTF16, "B35C", "8A 31", 0},
        {"ZHT16BIG5", CS_SJIS, "B35C 22", "8B 96 22", 0},
        {"ZHS16GBK", CS_UTF8, "81 7F", "EF BF BD 7F", 1},
        {"ZHS16GBK", CS_UTF8, "80", "E2 82 AC", 0},
        {"ZHT16HKSCS", CS_UTF16, "8862", "00 CA 03 04", 0},  // one character, two code points
        {"KO16MSWIN949", CS_SJIS, "C7D1 41", "3F 41", 1},
        {"KO16MSWIN949", CS_EUC, "C7D1", "3F", 1},
        {"KO16KSC5601", CS_UTF8, "C9A1", "EF BF BD", 1},  // user-defined area
        {"ZHS32GB18030", CS_UTF8, "E3329A35", "F4 8F BF BF", 0},  // U+10FFFF
        {"ZHS32GB18030", CS_UTF8, "E3329A36", "EF BF BD", 1},  // beyond Unicode
        {"US7ASCII", CS_UTF8, "41 E9", "41 EF BF BD", 1},
        {"WE8MSWIN1252", CS_UTF8, "81", "EF BF BD", 1},
        {"WE8MSWIN1252", CS_UTF8, "30313233343536373839 E9", "30 31 32 33 34 35 36 37 38 39 C3 A9", 0},
        {"WE8MSWIN1252", CS_SJIS, "80 41", "3F 41", 1},
        {"WE8MSWIN1252", CS_EUC, "E9 93", "3F A1 C8", 1},
        {"WE8MSWIN1252", CS_JIS, "93 41 E9", "1B 24 42 21 48 1B 28 42 41 3F", 1},
        {"WE8MSWIN1252", CS_UTF16, "41 80", "00 41 20 AC", 0},
        {"CL8KOI8R", CS_SJIS, "E1", "84 40", 0},
        {"VN8MSWIN1258", CS_UTF16, "41 EC", "00 41 03 01", 0},  // the combining mark stays a character
        {"AL32UTF8", CS_SJIS, "C3 A9 41", "3F 41", 1},
        {"AL32UTF8", CS_SJIS, "EF BF BD", "3F", 0},
        {"AL32UTF8", CS_UTF16, "E3 81", "FF FD", 1},
        {"JA16SJIS", CS_UTF8, "82", "E3 83 BB", 1},
        {"JA16EUC", CS_SJIS, "8FB0A1 41", "3F 41", 1},
        {"JA16SJIS", CS_EUC, "F040", "3F", 1},  // user-defined rows have no EUC-JP form
    };
    for (const auto& c : cases) {
        converted r = convert(code_of(c.from), c.to, hex_bytes(c.in));
        EXPECT_EQ(to_hex(r.text), c.out) << c.from << " to " << c.to << ": " << c.in;
        EXPECT_EQ(r.replaced, c.replaced) << c.from << " to " << c.to << ": " << c.in;
    }
}

// Each family's sample, as the set stores it, comes out whole in UTF-8 and UTF-16 and
// with the expected losses in Shift-JIS; a walk over it meets each character once.
TEST(CharsetConverter, FamilySamples)
{
    for (const charset_family& f : CHARSET_FAMILIES) {
        SCOPED_TRACE(f.oracle_name);
        const oracle_charset* cs = qln_charset_by_name(f.oracle_name);
        ASSERT_NE(cs, nullptr);
        std::string stored = hex_bytes(f.stored_bytes);
        ASSERT_EQ(iconv_text(cs->iconv_name, "UTF-8", f.text), stored);
        converted utf8 = convert(cs->code, CS_UTF8, stored);
        EXPECT_EQ(utf8.text, f.text);
        EXPECT_EQ(utf8.replaced, 0u);
        converted utf16 = convert(cs->code, CS_UTF16, stored);
        EXPECT_EQ(utf16.text, iconv_text("UTF-16BE", "UTF-8", f.text));
        EXPECT_EQ(convert(cs->code, CS_SJIS, stored).replaced, static_cast<size_t>(f.lost_in_sjis));
        size_t characters = 0;
        for (size_t pos = 0; pos < stored.size(); pos += qln_char_size(cs->code, stored, pos)) ++characters;
        EXPECT_EQ(characters, code_points(f.text));
    }
}

// A prepared converter appends; the default one and those of sets that are not converted
// copy; the in-place entry points reach the new sets too.
TEST(CharsetConverter, EntryPoints)
{
    charset_converter none;
    std::string out = "x";
    EXPECT_EQ(qln_charset_run(none, "\xE9", out), 0u);
    EXPECT_EQ(out, "x\xE9");

    charset_converter cv;
    const int copy_pairs[][2] = {{CS_OTHER, CS_UTF8},      {CS_UNKNOWN, CS_UTF8},       {CS_ORACLE + 3, CS_UTF8},
                                 {code_of("ZHS16GBK"), CS_OTHER}, {code_of("ZHS16GBK"), code_of("ZHT16BIG5")},
                                 {CS_UTF8, CS_UTF8}};
    for (const auto& p : copy_pairs) {
        ASSERT_EQ(qln_charset_converter(p[0], p[1], &cv), RTN_OK);
        EXPECT_EQ(cv.run, charset_copy) << p[0] << " to " << p[1];
    }
    EXPECT_EQ(qln_charset_converter(CS_UTF8, CS_SJIS, nullptr), RTN_INVALID);

    ASSERT_EQ(qln_charset_converter(code_of("WE8MSWIN1252"), CS_UTF8, &cv), RTN_OK);
    out = "caf";
    EXPECT_EQ(qln_charset_run(cv, "\xE9", out), 0u);
    EXPECT_EQ(out, "caf\xC3\xA9");

    std::string text = hex_bytes("B35C A55C");
    EXPECT_EQ(qln_convert_charset(code_of("ZHT16BIG5"), CS_UTF8, text), RTN_OK);
    EXPECT_EQ(text, "許功");

    // 許功 takes 6 bytes in UTF-8 and 4 in UTF-16, each with its terminator.
    char buffer[6] = "\xB3\x5C\xA5\x5C";
    int32_t length = 4;
    EXPECT_EQ(qln_convert_charset_buffer(code_of("ZHT16BIG5"), CS_UTF8, buffer, &length, sizeof buffer), RTN_OVERFLOW);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(qln_convert_charset_buffer(code_of("ZHT16BIG5"), CS_UTF16, buffer, &length, sizeof buffer), RTN_OK);
    EXPECT_EQ(to_hex(std::string(buffer, 6)), "8A 31 52 9F 00 00");
}
