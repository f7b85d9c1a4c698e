// Names held for display: Shift-JIS where code page 932 holds them exactly, else their
// UTF-8 carried between marks, which the conversions and the way back to the dump's set
// turn into the characters again.
#include <gtest/gtest.h>

#include <string>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/charset_convert.h"
#include "values/charset_display.h"

namespace {

constexpr int WIN1252 = CS_ORACLE + 178;
constexpr int WIN1251 = CS_ORACLE + 171;
constexpr int WIN949 = CS_ORACLE + 846;
constexpr int GBK = CS_ORACLE + 852;

}  // namespace

TEST(DisplayName, ShiftJisWhereItHoldsTheNameElseCarriedUtf8)
{
    const struct {
        const char* label;
        int charset;
        const char* stored;  // hexadecimal
        size_t limit;
        const char* held;  // hexadecimal
    } cases[] = {
        {"japanese", CS_UTF8, "E58897 E38182", 90, "97F1 82A0"},
        {"cyrillic", WIN1251, "C4 5A", 90, "8444 5A"},
        {"latin", WIN1252, "C4 5A", 90, "FE C384 5A FF"},
        {"hangul", WIN949, "C0CC B8A7", 90, "FE EC9DB4 EBA684 FF"},
        // Code page 932 takes the em dash one way only: the name would not read back.
        {"em dash", CS_UTF8, "E28094", 90, "FE E28094 FF"},
        {"too long to carry", WIN949, "C0CC B8A7", 7, "3F 3F"},
        {"undecodable", GBK, "41 81", 90, "41 3F"},
        {"no set of ours", CS_OTHER, "C4 5A", 90, "C4 5A"},
        {"shift-jis", CS_SJIS, "82A0", 90, "82A0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(to_hex(qln_display_name(c.charset, hex_bytes(c.stored), c.limit)), to_hex(hex_bytes(c.held)));
    }
}

TEST(DisplayName, CarriedNamesConvertAsTheirCharacters)
{
    const std::string held = "A" + hex_bytes("FE EC9DB4 EBA684 FF") + "B" + hex_bytes("82A0");
    const struct {
        const char* label;
        std::string text;
        int to;
        const char* converted;  // hexadecimal
    } cases[] = {
        {"utf-8", held, CS_UTF8, "41 EC9DB4 EBA684 42 E38182"},
        {"utf-16", held, CS_UTF16, "0041 C774 B984 0042 3042"},
        {"shift-jis", held, CS_SJIS, "41 3F 3F 42 82A0"},
        {"euc-jp", held, CS_EUC, "41 3F 3F 42 A4A2"},
        // Marks around nothing, or without their end, carry nothing: the bytes convert as
        // Shift-JIS (code page 932 gives FE and FF private-use characters).
        {"empty run", hex_bytes("41 FE FF"), CS_UTF8, "41 EFA3B2 EFA3B3"},
        {"no end", hex_bytes("41 FE EC9DB4"), CS_UTF8, "41 EFA3B2 E383BB EFBDB4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.text;
        ASSERT_EQ(qln_convert_charset(CS_SJIS, c.to, text), RTN_OK);
        EXPECT_EQ(to_hex(text), to_hex(hex_bytes(c.converted)));
    }
}

TEST(DisplayName, HeldNamesGoBackToTheDumpsBytes)
{
    const struct {
        const char* label;
        int charset;
        const char* held;    // hexadecimal
        const char* stored;  // hexadecimal
    } cases[] = {
        {"hangul", WIN949, "FE EC9DB4 EBA684 FF", "C0CC B8A7"},
        {"latin", WIN1252, "FE C384 5A FF", "C4 5A"},
        {"cyrillic", WIN1251, "8444 5A", "C4 5A"},
        {"utf-8", CS_UTF8, "82A0", "E38182"},
        {"lacking", WIN1251, "FE EC9DB4 FF", "3F"},
        {"no set of ours", CS_OTHER, "C4", "C4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(to_hex(qln_stored_name(c.charset, hex_bytes(c.held))), to_hex(hex_bytes(c.stored)));
    }
}
