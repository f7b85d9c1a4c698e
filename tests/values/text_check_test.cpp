/*
 * Runs tables of inputs through the two text checks and compares return codes, 0 for accepted and
 * -1 for refused. The displayable cases are written as hex and turned into strings by hex_bytes,
 * so control bytes and broken characters stay readable in the table.
 */
#include <gtest/gtest.h>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/text_check.h"

TEST(TextCheck, DisplayableText)
{
    struct {
        int code;
        const char* hex;
        int rc;
    } cases[] = {
        {CS_SJIS, "41 20 7E 09 0A 0D", 0},
        {CS_SJIS, "B1 DF A1", 0},           // half-width katakana
        {CS_SJIS, "955C 82A0 8740", 0},     // double-byte characters stepped over
        {CS_SJIS, "", 0},
        {CS_SJIS, "41 00 42", -1},
        {CS_SJIS, "41 7F", -1},
        {CS_SJIS, "41 1B", -1},
        {CS_SJIS, "A0", -1},
        {CS_SJIS, "FD", -1},
        {CS_SJIS, "41 82", -1},             // lone lead byte at the end
        {CS_SJIS, "82 0A", -1},             // lead byte without a valid second byte
        {CS_UTF8, "E38182 41", 0},
        {CS_UTF8, "41 80", -1},            // stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qln_is_displayable(c.code, hex_bytes(c.hex)), c.rc) << c.code << " " << c.hex;
    }
}

TEST(TextCheck, NumberText)
{
    // Looser than number syntax: a lone "." passes and so do blanks around the digits, but a
    // leading tab or an empty text gives -1.
    struct {
        const char* text;
        int rc;
    } cases[] = {
        {"0", 0}, {"123", 0}, {"-1.5", 0}, {" +7 ", 0}, {".", 0},
        {"", -1}, {"1e5", -1}, {"1,000", -1}, {"12a", -1}, {"\t1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qln_is_number(c.text), c.rc) << "[" << c.text << "]";
    }
}
