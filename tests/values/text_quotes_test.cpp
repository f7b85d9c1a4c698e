/*
 * Tests removing one pair of enclosing quotes and upper-casing text outside quotes. Each function
 * changes its string in place, so every call gets a fresh copy of the case's text. The
 * upper-casing results are compared as hex, which keeps double-byte text readable when a case
 * fails.
 */
#include <gtest/gtest.h>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/text_quotes.h"

TEST(TextQuotes, StripEnclosingQuotes)
{
    struct {
        const char* text;
        const char* double_stripped;
        int double_rc;
        const char* single_stripped;
    } cases[] = {
        {"\"EMP\"", "EMP", 1, "\"EMP\""},
        {"\"\"", "", 1, "\"\""},
        {"\"", "\"", 0, "\""},
        {"\"EMP", "\"EMP", 0, "\"EMP"},
        {"EMP\"", "EMP\"", 0, "EMP\""},
        {"'a b'", "'a b'", 0, "a b"},
        {"''", "''", 0, ""},
        {"'", "'", 0, "'"},
        {"", "", 0, ""},
        {"\"a\"b\"", "a\"b", 1, "\"a\"b\""},
    };
    for (const auto& c : cases) {
        std::string d = c.text;
        EXPECT_EQ(qln_strip_double_quotes(d), c.double_rc) << c.text;
        EXPECT_EQ(d, c.double_stripped) << c.text;
        std::string s = c.text;
        // The single-quote version returns 0 even when it strips, as for 'a b', while the
        // double-quote version returns 1.
        EXPECT_EQ(qln_strip_single_quotes(s), 0) << c.text;
        EXPECT_EQ(s, c.single_stripped) << c.text;
    }
}

TEST(TextQuotes, UpperCaseOutsideQuotes)
{
    struct {
        int code;
        const char* text;
        const char* upper;
        // -1 when a quote is still open at the end; the text before that quote has been changed to
        // upper case all the same.
        int rc;
    } cases[] = {
        {CS_SJIS, "select a from t", "SELECT A FROM T", 0},
        {CS_SJIS, "a 'b' c", "A 'b' C", 0},
        {CS_SJIS, "a 'it''s' b", "A 'it''s' B", 0},     // '' stays inside the string
        {CS_SJIS, "a \"b\" c", "A \"b\" C", 0},
        {CS_SJIS, "a \"b's\" c", "A \"b's\" C", 0},     // a single quote inside double quotes
        {CS_SJIS, "a 'b", "A 'b", -1},
        {CS_SJIS, "a \"b", "A \"b", -1},
        {CS_SJIS, "a 'b''", "A 'b''", -1},
        // Shift-JIS second bytes in the a-z range stay as they are: ャ is 0x83 0x62
        {CS_SJIS, "x\x83\x62y", "X\x83\x62Y", 0},
        // read as single bytes the same text would change the second byte
        {CS_OTHER, "x\x83\x62y", "X\x83\x42Y", 0},
        {CS_UTF8, "\xE3\x81\x82z", "\xE3\x81\x82Z", 0},
    };
    // The character set decides what counts as a letter: read as single bytes, 0x62 becomes 0x42,
    // but as a Shift-JIS second byte it is stepped over.
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(qln_upper_outside_quotes(c.code, text), c.rc) << c.text;
        EXPECT_EQ(to_hex(text), to_hex(c.upper)) << c.text;
    }
}
