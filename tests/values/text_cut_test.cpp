/*
 * Tests counting characters and cutting text to a limit, in several character sets. Both cut
 * functions have the same signature, so their tests fill tables of cut_case and hand the function
 * itself to check_cuts. The cut works in place, and the tests check the text left as well as the
 * return code.
 */
#include <gtest/gtest.h>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/text_cut.h"

TEST(TextCut, CountsWholeCharacters)
{
    struct {
        int code;
        const char* hex;
        size_t count;
    } cases[] = {
        {CS_SJIS, "41 955C 5C B1", 4},   // 表 with its 0x5C second byte, backslash, ｱ
        {CS_SJIS, "41 82", 2},           // lone lead byte at the end
        {CS_EUC, "A4A2 8EB1 8FB0A1 41", 4},
        {CS_UTF8, "E38182 F09F9880 41", 3},
        {CS_UTF8, "41 E381", 2},
        {CS_UTF16, "3042 D83DDE00 0041", 3},  // a surrogate pair counts once
        {CS_UTF16, "3042 30", 2},
        {CS_OTHER, "82A0", 2},
        {CS_SJIS, "", 0},
    };
    // An incomplete character at the end counts as one: the single byte after 3042 in UTF-16
    // brings the count to 2.
    for (const auto& c : cases) {
        EXPECT_EQ(qln_char_count(c.code, hex_bytes(c.hex)), c.count) << c.code << " " << c.hex;
    }
}

namespace {

struct cut_case {
    int code;
    const char* hex;
    size_t limit;  // bytes or characters
    const char* kept;
    // 1 when something was cut off, 0 when the text already fitted.
    int rc;
};

template <size_t N>
void check_cuts(int (*cut)(int, std::string&, size_t), const cut_case (&cases)[N])
{
    for (const auto& c : cases) {
        std::string text = hex_bytes(c.hex);
        EXPECT_EQ(cut(c.code, text, c.limit), c.rc) << c.hex << " at " << c.limit;
        // The expected text goes through hex_bytes and back, so the spacing used in the table does
        // not matter.
        EXPECT_EQ(to_hex(text), to_hex(hex_bytes(c.kept))) << c.hex << " at " << c.limit;
    }
}

}  // namespace

TEST(TextCut, CutToBytesNeverSplitsACharacter)
{
    // With limit 2 on 41 955C 42, the second character would end at byte 3, so the cut falls back
    // to 41 alone.
    const cut_case cases[] = {
        {CS_SJIS, "41 955C 42", 2, "41", 1},            // limit on the second byte of 表
        {CS_SJIS, "41 955C 42", 3, "41 955C", 1},
        {CS_SJIS, "41 955C 42", 4, "41 955C 42", 0},
        {CS_SJIS, "41 955C 42", 9, "41 955C 42", 0},
        {CS_SJIS, "41 42 82", 2, "41 42", 1},            // lone lead byte at the end
        {CS_SJIS, "41 42 82", 3, "41 42 82", 0},
        {CS_SJIS, "82A0", 0, "", 1},
        {CS_EUC, "A4A2 A4A2", 3, "A4A2", 1},
        {CS_UTF8, "41 E38182", 3, "41", 1},
        {CS_UTF8, "41 E381", 2, "41", 1},                // truncated character not split further
        {CS_UTF16, "0041 D83DDE00", 4, "0041", 1},       // surrogate pair kept whole
        {CS_UTF16, "0041 D83DDE00", 6, "0041 D83DDE00", 0},
    };
    check_cuts(qln_cut_bytes, cases);
}

TEST(TextCut, CutToCharactersKeepsTheFirstCount)
{
    const cut_case cases[] = {
        {CS_SJIS, "41 955C 5C 82A0", 2, "41 955C", 1},
        {CS_SJIS, "41 955C 5C 82A0", 4, "41 955C 5C 82A0", 0},
        {CS_SJIS, "41 955C", 0, "", 1},
        {CS_SJIS, "41 82", 1, "41", 1},
        {CS_SJIS, "41 82", 2, "41 82", 0},
        {CS_UTF8, "E38182 E38182", 1, "E38182", 1},
        {CS_UTF16, "D83DDE00 0041", 1, "D83DDE00", 1},
    };
    check_cuts(qln_cut_chars, cases);
}
