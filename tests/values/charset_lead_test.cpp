#include <gtest/gtest.h>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/charset_lead.h"

TEST(CharsetLead, FurtherBytesAtEveryRangeBoundary)
{
    struct {
        int code;
        unsigned byte;
        int further;
    } cases[] = {
        {CS_SJIS, 0x7F, 0}, {CS_SJIS, 0x80, 0}, {CS_SJIS, 0x81, 1}, {CS_SJIS, 0x9F, 1}, {CS_SJIS, 0xA0, 0},
        {CS_SJIS, 0xA1, 0}, {CS_SJIS, 0xDF, 0}, {CS_SJIS, 0xE0, 1}, {CS_SJIS, 0xFC, 1}, {CS_SJIS, 0xFD, 0},
        {CS_SJIS, 0x5C, 0},
        {CS_EUC, 0x7F, 0},  {CS_EUC, 0x8D, 0},  {CS_EUC, 0x8E, 1},  {CS_EUC, 0x8F, 0},  {CS_EUC, 0xA0, 0},
        {CS_EUC, 0xA1, 1},  {CS_EUC, 0xFE, 1},  {CS_EUC, 0xFF, 0},
        {CS_UTF8, 0x7F, 0}, {CS_UTF8, 0x80, 0}, {CS_UTF8, 0xBF, 0}, {CS_UTF8, 0xC0, 1}, {CS_UTF8, 0xDF, 1},
        {CS_UTF8, 0xE0, 2}, {CS_UTF8, 0xEF, 2}, {CS_UTF8, 0xF0, 3}, {CS_UTF8, 0xF7, 3}, {CS_UTF8, 0xF8, 0},
        {CS_UTF8, 0xFF, 0},
        {CS_UTF16, 0x00, 1}, {CS_UTF16, 0xD7, 1}, {CS_UTF16, 0xD8, 3}, {CS_UTF16, 0xDB, 3}, {CS_UTF16, 0xDC, 1},
        {CS_UTF16, 0xFF, 1},
        {CS_JIS, 0x82, 0},  {CS_UNKNOWN, 0x82, 0}, {CS_OTHER, 0xE3, 0}, {99, 0x82, 0},
    };
    for (const auto& c : cases) {
        int pos = 10;
        EXPECT_EQ(qln_char_length(c.code, static_cast<unsigned char>(c.byte), &pos), c.further)
            << "code " << c.code << " byte " << std::hex << c.byte;
        EXPECT_EQ(pos, 10 + c.further) << "code " << c.code << " byte " << std::hex << c.byte;
    }
}

// The size of the character at a position never reaches past the end and never takes a
// byte that cannot continue the character.
TEST(CharsetLead, CharacterSizeStaysInsideTheText)
{
    struct {
        int code;
        const char* hex;
        size_t pos;
        size_t size;
    } cases[] = {
        {CS_SJIS, "955C", 0, 2},          // 表: the 0x5C belongs to it
        {CS_SJIS, "955C", 1, 1},          // read from the middle: a byte of its own
        {CS_SJIS, "41 82", 1, 1},         // lone lead byte at the end
        {CS_SJIS, "82 22", 0, 1},         // a quote is never a second byte
        {CS_SJIS, "B1 41", 0, 1},         // half-width katakana
        {CS_SJIS, "41", 1, 0},            // at the end
        {CS_EUC, "A4A2", 0, 2},
        {CS_EUC, "A4 41", 0, 1},
        {CS_EUC, "8EB1", 0, 2},
        {CS_EUC, "8E", 0, 1},
        {CS_EUC, "8FB0A1", 0, 3},         // JIS X 0212
        {CS_EUC, "8FB0", 0, 1},
        {CS_UTF8, "E38182", 0, 3},
        {CS_UTF8, "E381", 0, 2},          // cut short by the end
        {CS_UTF8, "E3 41 42", 0, 1},      // cut short by an ASCII byte
        {CS_UTF8, "F09F9880", 0, 4},
        {CS_UTF8, "80", 0, 1},
        {CS_UTF16, "3042", 0, 2},
        {CS_UTF16, "D83DDE00", 0, 4},     // surrogate pair
        {CS_UTF16, "D83D", 0, 2},         // high half without its low half
        {CS_UTF16, "D83D 0041", 0, 2},
        {CS_UTF16, "30", 0, 1},           // odd byte at the end
        {CS_OTHER, "82A0", 0, 1},
    };
    for (const auto& c : cases) {
        std::string text = hex_bytes(c.hex);
        EXPECT_EQ(qln_char_size(c.code, text, c.pos), c.size) << "code " << c.code << " text " << c.hex << " at " << c.pos;
    }
}
