/*
 * Masks text values in Shift-JIS, EUC-JP, UTF-8, UTF-16 and a single-byte set and compares the
 * bytes that come out. Most tables hold text in UTF-8: in_charset turns input and expected output
 * into bytes of the set, and masked runs mask_value over its own copy with a newly seeded
 * generator. RANDOM has no expected text to list, so it is judged by its character sizes and by
 * well_formed, and by recorded bytes under a fixed seed. Values handed over in pieces call
 * mask_value_pieces directly, since there the split itself is under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mask/mask_algorithms.h"
#include "mask/mask_value.h"
#include "values/charset_convert.h"
#include "values/charset_lead.h"
#include "values/charset_unicode.h"

namespace {

// Converts a copy in place. Expected texts go through it as well as inputs, so both sides of a
// comparison are bytes of the same set.
std::string in_charset(int cs, const std::string& utf8)
{
    std::string s = utf8;
    qln_convert_charset(CS_UTF8, cs, s);
    return s;
}

mask_settings defaults()
{
    mask_settings ms;
    mask_settings_init(&ms);
    return ms;
}

// The bytes come by value, so the mask writes into this copy and the caller's text stays as it was
// for comparing. The generator is seeded anew on each call: equal arguments give equal bytes,
// whatever ran before.
std::string masked(int type, int cs, int method, std::string bytes, uint64_t seed = 1)
{
    mask_settings ms = defaults();
    mask_rule rule{};
    rule.method = method;
    mask_random rng;
    mask_random_seed(&rng, seed);
    mask_value(ms, rule, mask_target{type, cs}, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), &rng);
    return bytes;
}

const char* name_of(int cs)
{
    switch (cs) {
    case CS_SJIS: return "Shift-JIS";
    case CS_EUC: return "EUC-JP";
    case CS_UTF8: return "UTF-8";
    case CS_UTF16: return "UTF-16";
    default: return "single-byte";
    }
}

// Each step is the size just pushed, so qln_char_size must not return 0 or the walk would never
// end. Empty text skips the body and gives an empty list, without back() being called on it.
std::vector<size_t> char_sizes(int cs, const std::string& s)
{
    std::vector<size_t> sizes;
    for (size_t pos = 0; pos < s.size(); pos += sizes.back()) sizes.push_back(qln_char_size(cs, s, pos));
    return sizes;
}

// True when the text is well formed in its character set: what a masked value must stay.
bool well_formed(int cs, const std::string& s)
{
    std::u16string units;
    if (cs == CS_UTF8) {
        utf8_to_units(s, units);
    } else if (cs == CS_UTF16) {
        utf16be_to_units(s, units);
        for (size_t i = 0; i < units.size(); ++i) {
            // A high surrogate needs a low one right after it, and the pair is stepped over as one
            // so that its low half is not taken for a stray. D83D DF84 passes, D83D 0041 fails at
            // its first unit, and DF84 alone fails as an unpaired low half.
            bool high = is_high_surrogate(units[i]);
            bool paired = high && i + 1 < units.size() && is_low_surrogate(units[i + 1]);
            if ((high && !paired) || (!high && is_low_surrogate(units[i]))) return false;
            if (paired) ++i;
        }
    } else {
        // Shift-JIS and EUC-JP go through their round trip with UTF-8 unchanged.
        std::string back = s;
        qln_convert_charset(cs, CS_UTF8, back);
        qln_convert_charset(CS_UTF8, cs, back);
        return back == s;
    }
    // A replacement character among the units stands for bytes that did not decode. Text that
    // really holds that character is reported as broken too, so inputs must not contain it.
    return units.find(UNICODE_REPLACEMENT) == std::u16string::npos;
}

}  // namespace

TEST(MaskText, FillStepAndFirstReplaceWholeCharactersInEveryCharacterSet)
{
    // The mark is chosen by the bytes a character takes in its set, not by how it looks. Ç is C3
    // 87 in UTF-8 and becomes the two-byte × (C3 97), but in UTF-16 it is one unit below 0100 and
    // becomes '*'. The half-width ｱ is one byte in Shift-JIS and gives '*', two in EUC-JP and
    // gives ●, three in UTF-8 and gives ･.
    struct {
        int cs;
        int method;
        const char* in;   // UTF-8, converted to the character set
        const char* out;  // likewise
    } cases[] = {
        {CS_SJIS, MASK_FILL, "ABあ", "**●"},
        {CS_SJIS, MASK_FILL, "ｱｲ表", "**●"},
        {CS_SJIS, MASK_STEP, "ABCD", "*B*D"},
        {CS_SJIS, MASK_STEP, "あいう", "●い●"},
        {CS_SJIS, MASK_STEP, "AあBい", "*●Bい"},
        {CS_SJIS, MASK_FIRST, "山田", "●田"},
        {CS_EUC, MASK_FILL, "Aあｱ", "*●●"},
        {CS_EUC, MASK_STEP, "山田太郎", "●田●郎"},
        {CS_UTF8, MASK_FILL, "Çingiz", "×*****"},
        {CS_UTF8, MASK_FILL, "aあｱ𠮷é", "*●･\U0001F784×"},
        {CS_UTF8, MASK_STEP, "éèêë", "×è×ë"},
        {CS_UTF8, MASK_STEP, "A𠮷Bあ", "*\U0001F784Bあ"},
        {CS_UTF8, MASK_FIRST, "Çi", "×i"},
        {CS_UTF16, MASK_FILL, "AÇあ𠮷", "**●\U0001F784"},
        {CS_UTF16, MASK_STEP, "AあBい𠮷う", "*●Bい\U0001F784う"},
        {CS_UTF16, MASK_FIRST, "𠮷A", "\U0001F784A"},
    };
    for (const auto& c : cases) {
        for (int type : {COL_VARCHAR, COL_NVARCHAR}) {
            EXPECT_EQ(masked(type, c.cs, c.method, in_charset(c.cs, c.in)), in_charset(c.cs, c.out))
                << name_of(c.cs) << " " << c.in << " method " << c.method;
        }
    }
}

TEST(MaskText, BrokenAndUnusualCharactersAreMaskedOverTheirOwnBytes)
{
    // Where no single mark fits the bytes, the length still has to hold: the three bytes 8F B0 A1
    // become '*' and ● (2A A1 FC), and the two left of a cut UTF-8 character become ×. UTF-16
    // inputs give their length because they contain zero bytes, and literals such as "\x80" "A"
    // are split so that the letter is not read as part of the hexadecimal escape.
    struct {
        int cs;
        std::string in;
        std::string out;
    } cases[] = {
        // a JIS X 0212 character (three bytes) and a half-width kana in EUC-JP
        {CS_EUC, "\x8F\xB0\xA1\x8E\xB1", "*\xA1\xFC\xA1\xFC"},
        // a UTF-8 character cut short at the end, a stray continuation byte
        {CS_UTF8, "A\xE3\x81", "*\xC3\x97"},
        {CS_UTF8, "\x80" "A", "**"},
        // a lone UTF-16 surrogate, and an odd last byte
        {CS_UTF16, std::string("\xD8\x3D\x00\x41", 4), std::string("\x25\xCF\x00\x2A", 4)},
        {CS_UTF16, std::string("\x00\x41\x30", 3), std::string("\x00\x2A\x2A", 3)},
        // a Shift-JIS lead byte without its second byte
        {CS_SJIS, "A\x81", "**"},
        // a single-byte character set: every byte is a character
        {CS_OTHER, "\xC7" "a\xE9", "***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(masked(COL_VARCHAR, c.cs, MASK_FILL, c.in), c.out) << name_of(c.cs);
    }
}

TEST(MaskText, CharValuesKeepTheirTrailingBlanks)
{
    // Only blanks at the end of a CHAR or NCHAR value are padding. "A B  " becomes "***  ", its
    // inner blank masked, and a value of nothing but blanks is masked whole. In UTF-16 a blank is
    // the unit 0020, so padding must be looked for by units: the bytes 20 20 are one character,
    // U+2020.
    struct {
        int type;
        int cs;
        std::string in;
        std::string out;
    } cases[] = {
        {COL_CHAR, CS_SJIS, "AB        ", "**        "},
        {COL_CHAR, CS_SJIS, "    ", "****"},
        {COL_CHAR, CS_UTF8, "A B  ", "***  "},
        {COL_VARCHAR, CS_SJIS, "A  ", "***"},  // VARCHAR2 blanks are data
        {COL_NCHAR, CS_UTF8, "あ  ", "\xE2\x97\x8F  "},
        {COL_NCHAR, CS_UTF16, std::string("\x30\x42\x00\x20\x00\x20", 6), std::string("\x25\xCF\x00\x20\x00\x20", 6)},
        {COL_NCHAR, CS_UTF16, std::string("\x00\x20\x00\x20", 4), std::string("\x00\x2A\x00\x2A", 4)},
        // a blank's bytes inside a UTF-16 character are no blank
        {COL_NCHAR, CS_UTF16, std::string("\x20\x20", 2), std::string("\x25\xCF", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(masked(c.type, c.cs, MASK_FILL, c.in), c.out) << name_of(c.cs) << " [" << c.in << "]";
    }
}

TEST(MaskText, RandomGivesWellFormedCharactersOfTheSameLengths)
{
    // The text must not end in a blank: COL_CHAR would keep it as padding, and the last check,
    // that each character changes, would fail.
    const char* text = "Ab1 あ山ｱÇ𠮷-";
    for (int cs : {CS_SJIS, CS_EUC, CS_UTF8, CS_UTF16, CS_OTHER}) {
        // A single-byte set cannot hold the kana and kanji, so it gets bytes of its own, two of
        // them above 7F.
        std::string in = cs == CS_OTHER ? std::string("Ab1 \xC7\xE9-") : in_charset(cs, text);
        std::vector<size_t> sizes = char_sizes(cs, in);
        // A draw may give back the very character it replaces, so one run cannot be asked to
        // change them all. Changes are gathered over the seeds and types, and each position must
        // have changed at least once.
        std::vector<bool> changed(sizes.size(), false);
        for (uint64_t seed = 0; seed < 200; ++seed) {
            for (int type : {COL_VARCHAR, COL_NVARCHAR, COL_CHAR}) {
                std::string out = masked(type, cs, MASK_RANDOM, in, seed);
                ASSERT_EQ(out.size(), in.size());
                ASSERT_EQ(char_sizes(cs, out), sizes) << name_of(cs) << " seed " << seed;
                ASSERT_TRUE(cs == CS_OTHER || well_formed(cs, out)) << name_of(cs) << " seed " << seed;
                // The sizes were just found equal, so the input's sizes cut both strings at the
                // same places.
                for (size_t i = 0, pos = 0; i < sizes.size(); pos += sizes[i++]) {
                    if (out.compare(pos, sizes[i], in, pos, sizes[i]) != 0) changed[i] = true;
                }
            }
        }
        for (size_t i = 0; i < changed.size(); ++i) EXPECT_TRUE(changed[i]) << name_of(cs) << " character " << i;
    }
}

TEST(MaskText, ValuesInPiecesAreMaskedAsOneValue)
{
    mask_settings ms = defaults();
    mask_random rng;
    mask_random_seed(&rng, 1);
    std::vector<uint8_t> scratch;

    // STEP counts across the pieces; an empty piece changes nothing.
    std::string a = "AB";
    std::string b;
    std::string c = "CDE";
    // The pieces point into the strings, so the masked bytes land in a, b and c themselves; these
    // must not be resized before the call.
    mask_piece ascii[] = {{reinterpret_cast<uint8_t*>(a.data()), a.size()},
                          {reinterpret_cast<uint8_t*>(b.data()), 0},
                          {reinterpret_cast<uint8_t*>(c.data()), c.size()}};
    mask_rule step{};
    step.method = MASK_STEP;
    // The five characters count as 0 to 4 over all pieces and the even ones are masked: A, then C
    // and E.
    mask_value_pieces(ms, step, mask_target{COL_VARCHAR, CS_UTF8}, ascii, 3, &scratch, &rng);
    EXPECT_EQ(a + b + c, "*B*D*");
    EXPECT_EQ(a, "*B");

    // A character split between two pieces is replaced whole, each piece keeping its length.
    std::string x = "\xE3\x81";
    std::string y = "\x82\xE3\x81\x84";  // the rest of "あ", then "い"
    mask_piece utf8[] = {{reinterpret_cast<uint8_t*>(x.data()), x.size()},
                         {reinterpret_cast<uint8_t*>(y.data()), y.size()}};
    mask_rule first{};
    first.method = MASK_FIRST;
    // あ is E3 81 82, with two bytes in x and one in y. Its mark ● is E2 97 8F, so x receives E2 97
    // and y starts with 8F; い behind it stays, as FIRST masks one character only.
    mask_value_pieces(ms, first, mask_target{COL_VARCHAR, CS_UTF8}, utf8, 2, &scratch, &rng);
    EXPECT_EQ(x, "\xE2\x97");
    EXPECT_EQ(y, "\x8F\xE3\x81\x84");
}

namespace {

std::string hex_of(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string h;
    // The unsigned type matters: a plain char may be negative from 80 up, and the shifted value
    // would then index before the digits.
    for (unsigned char c : bytes) h += {digits[c >> 4], digits[c & 15]};
    return h;
}

}  // namespace

// A seed gives the same masked bytes release after release: the draws are taken one a
// character, in order, whatever way the text is walked.
TEST(MaskText, SeededMasksKeepTheirBytes)
{
    struct pinned {
        int cs;
        int method;
        const char* hex;
    };
    // The set and method are bare numbers here, so renumbering their constants changes what a row
    // tests. A draw added, dropped or moved shifts the RANDOM characters after it, and new bytes
    // in this table mean that users' seeds give other results than before.
    const pinned cases[] = {
        {1, 4, "652f3a412471356b405a344e5051924c8a5e29617a27585a273a666a78616a6f5d695c442639672952"},
        {1, 1, "2a2a2a2a2a2a2a2a2a2a2a2a2a2a819c819c2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a"},
        {1, 2, "2a612a612a612a492a682a722a20819c8e522a202a782a3f2a702a612a6e2a612a632a692a742a692a"},
        {2, 4, "652f3a412471356b405a344e5051c4b3b3cfb2e17a27585a273a666a78616a6f5d695c4426396729522f"},
        {2, 1, "2a2a2a2a2a2a2a2a2a2a2a2a2a2aa1fca1fca1fc2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a"},
        {2, 2, "2a612a612a612a492a682a722a20a1fcbbb3a1fc2a3f2a202a202a6c2a692a202a732a692a202a612a6c"},
        {3, 4, "652f3a412471356b405a344e5051e68c86e685abe784a55ac4893a66f0a7bf84616a6f5d695c4426396729522f3a695f3e"},
        {3, 1, "2a2a2a2a2a2a2a2a2a2a2a2a2a2ae2978fe2978fefbda52ac3972a2af09f9e842a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a"},
        {3, 2, "2a612a612a612a492a682a722a20e2978fe5b1b1efbda52ac387782af09f9e84202a6c2a692a202a732a692a202a612a6c"},
        {4, 4, "0065002f003a0041002400710035006b0040005a0034004e005000516fed59c354f8004f00290061007ad842de66005a0027003a0066006a00780061006a006f005d0069005c00440026003900670029"},
        {4, 1, "002a002a002a002a002a002a002a002a002a002a002a002a002a002a25cf25cf25cf002a002a002a002ad83ddf84002a002a002a002a002a002a002a002a002a002a002a002a002a002a002a002a002a"},
        {4, 2, "002a0061002a0061002a0061002a0049002a0068002a0072002a002025cf5c7125cf002a00c7002a0020d842dfb7002a0070002a0061002a006e002a0061002a0063002a0069002a0074002a0069002a"},
        {10, 4, "652f3a412471356b405a344e"},
        {10, 1, "2a2a2a2a2a2a2a2a2a2a2a2a"},
        {10, 2, "2a622a202ae92a202a612a6c"},
    };
    // Characters of one to four bytes stand in the middle with ASCII on both sides, so a walk that
    // takes runs of ASCII quickly has to enter and leave such a run with its draws and its STEP
    // count intact.
    const char* text = "Tanaka Ichiro あ山ｱ Çx 𠮷 plain ascii tail";
    for (const pinned& c : cases) {
        const std::string in = c.cs == CS_OTHER ? std::string("Ab1 \xC7\xE9- tail") : in_charset(c.cs, text);
        EXPECT_EQ(hex_of(masked(COL_VARCHAR, c.cs, c.method, in, 42)), c.hex) << name_of(c.cs) << " method " << c.method;
    }
}
