// Masking text of every family of character sets: whole characters are replaced, so a
// masked value stays valid text of its set with its byte length, and no second byte
// (Big5 and GBK 0x5C, code page 949 letters, GB18030 digits) is masked on its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mask/mask_algorithms.h"
#include "mask/mask_value.h"
#include "tests/values/charset_families.h"
#include "values/charset_converter.h"
#include "values/charset_lead.h"
#include "values/charset_table.h"

namespace {

std::string bytes_of(const char* hex)
{
    std::string out;
    std::string digits;
    for (const char* p = hex; *p != '\0'; ++p) {
        if (*p == ' ') continue;
        digits += *p;
        if (digits.size() == 2) {
            out += static_cast<char>(std::stoi(digits, nullptr, 16));
            digits.clear();
        }
    }
    return out;
}

std::string masked(int cs, int method, std::string bytes, uint64_t seed)
{
    mask_settings ms;
    mask_settings_init(&ms);
    mask_rule rule{};
    rule.method = method;
    mask_random rng;
    mask_random_seed(&rng, seed);
    mask_value(ms, rule, mask_target{COL_VARCHAR, cs}, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), &rng);
    return bytes;
}

// The text in UTF-8, and how many of its characters did not decode.
std::string decoded(int cs, const std::string& bytes, size_t* bad)
{
    charset_converter cv;
    qln_charset_converter(cs, CS_UTF8, &cv);
    std::string utf8;
    *bad = cv.run(cv, bytes, utf8);
    return utf8;
}

std::vector<size_t> char_sizes(int cs, const std::string& s)
{
    std::vector<size_t> sizes;
    for (size_t pos = 0; pos < s.size(); pos += sizes.back()) sizes.push_back(qln_char_size(cs, s, pos));
    return sizes;
}

// Where the characters of the text start.
std::set<size_t> starts(int cs, const std::string& s)
{
    std::set<size_t> at;
    size_t pos = 0;
    for (size_t size : char_sizes(cs, s)) {
        at.insert(pos);
        pos += size;
    }
    return at;
}

// True when every character of `before` starts a character of `after` too: no character
// of the masked text reaches over two of the original, nor starts inside one.
bool cut_nowhere(int cs, const std::string& before, const std::string& after)
{
    const std::set<size_t> kept = starts(cs, after);
    for (size_t at : starts(cs, before)) {
        if (kept.count(at) == 0) return false;
    }
    return true;
}

// The family's text with each character replaced as FILL does: ASCII by '*', others by
// the mask character, twice for one of four bytes (characters the set holds as one byte,
// by '*' as well).
std::string filled(int cs, const std::string& stored)
{
    std::string out;
    for (size_t size : char_sizes(cs, stored)) {
        out += size == 1 ? "*" : size == 2 ? "●" : "●●";
    }
    return out;
}

}  // namespace

TEST(MaskTextFamilies, CharactersAreReplacedWholeAndStayValid)
{
    const int methods[] = {MASK_FILL, MASK_STEP, MASK_FIRST, MASK_RANDOM};
    for (const charset_family& f : CHARSET_FAMILIES) {
        const oracle_charset* set = qln_charset_by_name(f.oracle_name);
        ASSERT_NE(set, nullptr) << f.oracle_name;
        const int cs = set->code;
        const std::string stored = bytes_of(f.stored_bytes);
        for (int method : methods) {
            for (uint64_t seed : {1u, 2u, 3u, 42u}) {
                SCOPED_TRACE(std::string(f.oracle_name) + " method " + std::to_string(method) + " seed " +
                             std::to_string(seed));
                const std::string out = masked(cs, method, stored, seed);
                size_t bad = 0;
                const std::string text = decoded(cs, out, &bad);
                EXPECT_EQ(bad, 0u) << text;
                EXPECT_EQ(out.size(), stored.size());
                EXPECT_TRUE(cut_nowhere(cs, stored, out)) << text;
                if (method == MASK_FILL && set->max_char_bytes > 1) {
                    EXPECT_EQ(text, filled(cs, stored));
                }
                if (method == MASK_RANDOM) {
                    EXPECT_NE(out, stored);
                }
            }
        }
    }
}

// FIRST and STEP on double-byte text replace the first, or every other, character with
// the mask character of the set; the others stay as they were.
TEST(MaskTextFamilies, FirstAndStepCountDoubleByteCharacters)
{
    const struct {
        const char* set;
        int method;
        const char* stored;  // hexadecimal
        const char* text;    // the masked text in UTF-8
    } cases[] = {
        {"ZHS16GBK", MASK_FIRST, "815C 875C 22", "●嘰\""},
        {"ZHS16GBK", MASK_STEP, "815C 875C 8C5C D6D0", "●嘰●中"},
        {"ZHT16BIG5", MASK_STEP, "B35C A55C 41 BB5C", "●功*●"},
        {"KO16MSWIN949", MASK_FIRST, "8C63 B9E6", "●방"},
        {"ZHS32GB18030", MASK_FIRST, "95328236 D6D0", "●●中"},
        {"ZHT32EUC", MASK_STEP, "8EA3C3B7 C4E3 C5C6", "●●中●"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.stored);
        const int cs = qln_charset_by_name(c.set)->code;
        size_t bad = 0;
        EXPECT_EQ(decoded(cs, masked(cs, c.method, bytes_of(c.stored), 1), &bad), c.text);
        EXPECT_EQ(bad, 0u);
    }
}
