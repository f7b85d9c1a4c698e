#include <gtest/gtest.h>

#include <cstring>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/charset_convert.h"

namespace {

struct route_case {
    int from;
    int to;
    const char* in;
    const char* out;
    bool both_ways;  // converting out back gives in
};

std::string converted(int from, int to, const std::string& in)
{
    std::string text = in;
    EXPECT_EQ(qln_convert_charset(from, to, text), RTN_OK);
    return text;
}

void check_routes(const route_case* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const route_case& c = cases[i];
        std::string in = hex_bytes(c.in);
        std::string out = hex_bytes(c.out);
        EXPECT_EQ(to_hex(converted(c.from, c.to, in)), to_hex(out)) << c.from << " -> " << c.to << " of " << c.in;
        if (c.both_ways) {
            EXPECT_EQ(to_hex(converted(c.to, c.from, out)), to_hex(in)) << c.to << " -> " << c.from << " of " << c.out;
        }
    }
}

constexpr int ALL_CODES[] = {CS_UNKNOWN, CS_JIS, CS_SJIS, CS_EUC, CS_UTF8, CS_UTF16, CS_OTHER};

}  // namespace

TEST(CharsetConvert, AsciiAndKanaAndKanjiOnEveryRoute)
{
    const route_case cases[] = {
        // ASCII, backslash and tilde included
        {CS_SJIS, CS_UTF8, "41 2C 5C 7E", "41 2C 5C 7E", true},
        {CS_SJIS, CS_UTF16, "41 5C", "0041 005C", true},
        {CS_SJIS, CS_EUC, "41 5C 0A", "41 5C 0A", true},
        {CS_SJIS, CS_JIS, "41 5C", "41 5C", true},
        {CS_UTF8, CS_UTF16, "41 0A", "0041 000A", true},
        // hiragana あ
        {CS_SJIS, CS_UTF8, "82A0", "E38182", true},
        {CS_SJIS, CS_UTF16, "82A0", "3042", true},
        {CS_SJIS, CS_EUC, "82A0", "A4A2", true},
        {CS_SJIS, CS_JIS, "82A0", "1B2442 2422 1B2842", true},
        {CS_UTF8, CS_UTF16, "E38182", "3042", true},
        {CS_EUC, CS_UTF8, "A4A2", "E38182", true},
        {CS_EUC, CS_UTF16, "A4A2", "3042", true},
        {CS_EUC, CS_JIS, "A4A2 41", "1B2442 2422 1B2842 41", true},
        {CS_JIS, CS_UTF8, "1B2442 2422 1B2842", "E38182", true},
        {CS_JIS, CS_UTF16, "1B2442 2422 1B2842", "3042", true},
        // full-width katakana ア
        {CS_SJIS, CS_UTF8, "8341", "E382A2", true},
        {CS_SJIS, CS_EUC, "8341", "A5A2", true},
        {CS_SJIS, CS_JIS, "8341", "1B2442 2522 1B2842", true},
        // half-width katakana ｱ
        {CS_SJIS, CS_UTF8, "B1", "EFBDB1", true},
        {CS_SJIS, CS_UTF16, "B1", "FF71", true},
        {CS_SJIS, CS_EUC, "B1", "8EB1", true},
        {CS_SJIS, CS_JIS, "B1", "B1", true},
        {CS_EUC, CS_UTF8, "8EB1", "EFBDB1", true},
        // kanji 表, whose second Shift-JIS byte is 0x5C, next to a real backslash
        {CS_SJIS, CS_UTF8, "955C 5C", "E8A1A8 5C", true},
        {CS_SJIS, CS_UTF16, "955C 5C", "8868 005C", true},
        {CS_SJIS, CS_EUC, "955C 5C", "C9BD 5C", true},
        {CS_SJIS, CS_JIS, "955C 5C 41", "1B2442 493D 1B2842 5C 41", true},
        {CS_SJIS, CS_JIS, "41 955C 82A0", "41 1B2442 493D 2422 1B2842", true},
        {CS_UTF8, CS_EUC, "E8A1A8", "C9BD", true},
        // characters outside the Basic Multilingual Plane survive between UTF-8 and UTF-16
        {CS_UTF8, CS_UTF16, "F09F9880 41", "D83DDE00 0041", true},
    };
    check_routes(cases, std::size(cases));
}

TEST(CharsetConvert, VendorExtensionsOfCodePage932)
{
    const route_case cases[] = {
        // NEC row 13: ① Ⅰ
        {CS_SJIS, CS_UTF8, "8740", "E291A0", true},
        {CS_SJIS, CS_UTF16, "8740 8754", "2460 2160", true},
        {CS_SJIS, CS_EUC, "8740", "ADA1", true},
        {CS_SJIS, CS_JIS, "8740", "1B2442 2D21 1B2842", true},
        // IBM extensions: ⅰ 纊 髙
        {CS_SJIS, CS_UTF8, "FA40", "E285B0", true},
        {CS_SJIS, CS_UTF8, "FA5C", "E7BA8A", true},
        {CS_SJIS, CS_UTF16, "FBFC", "9AD9", true},
        // NEC-selected IBM extension: the same character, written back in the IBM row
        {CS_SJIS, CS_UTF8, "ED40", "E7BA8A", false},
        {CS_SJIS, CS_EUC, "ED40", "F9A1", true},
        // IBM rows lie beyond JIS row 94: no EUC-JP or JIS form
        {CS_SJIS, CS_EUC, "41 FA40 42", "41 3F 42", false},
        {CS_SJIS, CS_JIS, "82A0 FA40 82A0", "1B2442 2422 1B2842 3F 1B2442 2422 1B2842", false},
        // user-defined area
        {CS_SJIS, CS_UTF16, "F040", "E000", true},
        // one-way mappings into code page 932: WAVE DASH, YEN SIGN, NOT SIGN
        {CS_UTF8, CS_SJIS, "E3809C", "8160", false},
        {CS_SJIS, CS_UTF8, "8160", "EFBD9E", true},
        {CS_UTF8, CS_SJIS, "C2A5", "5C", false},
        {CS_UTF16, CS_SJIS, "00AC", "81CA", false},
    };
    check_routes(cases, std::size(cases));
}

// Characters the target set cannot hold become '?' (0x3F); malformed input is replaced,
// never read past its end and never allowed to swallow a following ASCII byte.
TEST(CharsetConvert, MissingAndMalformedCharactersAreReplaced)
{
    const route_case cases[] = {
        // not in code page 932: é, an emoji (as UTF-8 and as a surrogate pair)
        {CS_UTF8, CS_SJIS, "41 C3A9 42", "41 3F 42", false},
        {CS_UTF8, CS_EUC, "C3A9 E38182", "3F A4A2", false},
        {CS_UTF8, CS_SJIS, "F09F9880", "3F", false},
        {CS_UTF16, CS_SJIS, "D83DDE00 0041", "3F 41", false},
        {CS_UTF16, CS_JIS, "D83DDE00", "3F", false},
        // JIS X 0212 in EUC-JP exists in Unicode but not in code page 932: lost
        {CS_EUC, CS_UTF8, "8FB0A1 41", "3F 41", false},
        {CS_EUC, CS_SJIS, "8FD4E3", "3F", false},
        // Shift-JIS pairs naming no character, lone lead bytes
        {CS_SJIS, CS_UTF8, "8540", "E383BB", false},
        {CS_SJIS, CS_UTF8, "41 82", "41 E383BB", false},
        {CS_SJIS, CS_UTF16, "82 22 41", "30FB 0022 0041", false},
        {CS_SJIS, CS_EUC, "41 82", "41 3F", false},
        {CS_SJIS, CS_EUC, "82 2C", "3F 2C", false},
        {CS_SJIS, CS_JIS, "82A0 82", "1B2442 2422 1B2842 3F", false},
        // single bytes code page 932 keeps for round trips
        {CS_SJIS, CS_UTF16, "80 A0 FD FE FF", "0080 F8F0 F8F1 F8F2 F8F3", true},
        // UTF-8 cut short, stray continuation bytes, overlong and surrogate forms
        {CS_UTF8, CS_UTF16, "41 E381", "0041 FFFD", false},
        {CS_UTF8, CS_UTF16, "E3 41", "FFFD 0041", false},
        {CS_UTF8, CS_UTF16, "80 41", "FFFD 0041", false},
        {CS_UTF8, CS_UTF16, "C0AF", "FFFD FFFD", false},
        {CS_UTF8, CS_UTF16, "EDA080", "FFFD", false},
        {CS_UTF8, CS_UTF16, "F4908080", "FFFD", false},
        {CS_UTF8, CS_SJIS, "41 E381", "41 3F", false},
        // UTF-16 with an odd byte at the end or unpaired surrogate halves
        {CS_UTF16, CS_UTF8, "0041 30", "41 EFBFBD", false},
        {CS_UTF16, CS_SJIS, "0041 30", "41 3F", false},
        {CS_UTF16, CS_UTF8, "D83D", "EFBFBD", false},
        {CS_UTF16, CS_UTF8, "DE00 0041", "EFBFBD 41", false},
        {CS_UTF16, CS_UTF8, "D83D 0041", "EFBFBD 41", false},
        // EUC-JP cut short or with a byte that cannot continue the pair
        {CS_EUC, CS_SJIS, "41 A4", "41 3F", false},
        {CS_EUC, CS_SJIS, "A4 22 41", "3F 22 41", false},
        {CS_EUC, CS_SJIS, "8E", "3F", false},
        {CS_EUC, CS_SJIS, "8E 41", "3F 41", false},
        {CS_EUC, CS_SJIS, "8F B0", "3F 3F", false},
        {CS_EUC, CS_SJIS, "85 41", "3F 41", false},
        // JIS: a run cut short, an escape cut short, a line feed inside a run, the
        // older escapes ESC $ @ and ESC ( J
        {CS_JIS, CS_SJIS, "1B2442 2422 24", "82A0 3F", false},
        {CS_JIS, CS_SJIS, "41 1B24", "41 1B24", false},
        {CS_JIS, CS_SJIS, "1B2442 2422 0A 2422 1B2842", "82A0 0A 82A0", false},
        {CS_JIS, CS_SJIS, "1B2440 2422 1B284A 41", "82A0 41", false},
    };
    check_routes(cases, std::size(cases));
}

TEST(CharsetConvert, SameOrUnconvertibleCodesLeaveTheTextAlone)
{
    const std::string text = hex_bytes("82 41 FF 00 E3");
    const int pairs[][2] = {
        {CS_SJIS, CS_SJIS}, {CS_UTF8, CS_UTF8}, {CS_UTF16, CS_UTF16}, {CS_UNKNOWN, CS_UTF8},
        {CS_SJIS, CS_UNKNOWN}, {CS_OTHER, CS_SJIS}, {CS_UTF8, CS_OTHER}, {5, CS_SJIS},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(converted(p[0], p[1], text), text) << p[0] << " -> " << p[1];
    }
}

TEST(CharsetConvert, EmptyTextStaysEmptyOnEveryRoute)
{
    for (int from : ALL_CODES) {
        for (int to : ALL_CODES) {
            EXPECT_EQ(converted(from, to, ""), "") << from << " -> " << to;
        }
    }
}

TEST(CharsetConvertBuffer, GrowsInsideTheCapacityAndRefusesToCut)
{
    struct {
        int to;
        size_t capacity;
        int rc;
        const char* result;  // buffer contents up to the length, then the terminator
    } cases[] = {
        {CS_UTF8, 8, RTN_OK, "41 E38182 00"},        // exact fit with the terminator
        {CS_UTF8, 4, RTN_OVERFLOW, "41 82A0"},       // no room for the terminator: unchanged
        {CS_UTF16, 6, RTN_OK, "0041 3042 0000"},     // UTF-16 ends in two zero bytes
        {CS_UTF16, 5, RTN_OVERFLOW, "41 82A0"},
        {CS_SJIS, 3, RTN_OK, "41 82A0"},             // no conversion, nothing written
    };
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 0x55, sizeof buffer);
        std::string in = hex_bytes("41 82A0");
        std::memcpy(buffer, in.data(), in.size());
        int32_t length = static_cast<int32_t>(in.size());
        EXPECT_EQ(qln_convert_charset_buffer(CS_SJIS, c.to, buffer, &length, c.capacity), c.rc) << c.to;
        std::string expected = hex_bytes(c.result);
        EXPECT_EQ(to_hex(std::string(buffer, expected.size())), to_hex(expected)) << c.to;
        size_t terminator = c.rc == RTN_OK && c.to != CS_SJIS ? (c.to == CS_UTF16 ? 2 : 1) : 0;
        EXPECT_EQ(static_cast<size_t>(length), expected.size() - terminator) << c.to;
    }
}

TEST(CharsetConvertBuffer, RejectsBadArguments)
{
    char buffer[4] = "ab";
    int32_t length = 2;
    EXPECT_EQ(qln_convert_charset_buffer(CS_SJIS, CS_UTF8, nullptr, &length, 4), RTN_INVALID);
    EXPECT_EQ(qln_convert_charset_buffer(CS_SJIS, CS_UTF8, buffer, nullptr, 4), RTN_INVALID);
    length = -1;
    EXPECT_EQ(qln_convert_charset_buffer(CS_SJIS, CS_UTF8, buffer, &length, 4), RTN_INVALID);
    length = 5;
    EXPECT_EQ(qln_convert_charset_buffer(CS_SJIS, CS_UTF8, buffer, &length, 4), RTN_INVALID);
}
