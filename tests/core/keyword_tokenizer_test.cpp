/*
 * Cuts keyword texts into tokens and compares them with fixed results, at the length limit and on
 * random bytes. A run calls tokenizer_start once with a pointer and a length, then tokenizer_next
 * until it stops returning RTN_OK.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/keyword_tokenizer.h"

namespace {

// Ends on any result but RTN_OK, so an overlong token looks the same here as the end of the text.
std::vector<std::string> tokens(const std::string& text)
{
    keyword_tokenizer tk;
    tokenizer_start(&tk, text.data(), text.size());
    std::vector<std::string> out;
    std::string t;
    while (tokenizer_next(&tk, &t) == RTN_OK) out.push_back(t);
    return out;
}

using V = std::vector<std::string>;

}  // namespace

// Quotes stay part of their token, and a quote inside a word starts a new one: ab"cd"ef gives
// three.
TEST(KeywordTokenizer, Cuts)
{
    struct {
        std::string text;
        V expected;
    } cases[] = {
        {"FILE=a.dmp ", {"FILE", "=", "a.dmp"}},
        {" FILE \t=\r\n a ", {"FILE", "=", "a"}},
        {"A=\"x y\" B='p q'", {"A", "=", "\"x y\"", "B", "=", "'p q'"}},
        {"A=ab\"cd\"ef", {"A", "=", "ab", "\"cd\"", "ef"}},
        {"A='it\"s'", {"A", "=", "'it\"s'"}},
        {"A=\"unclosed to end", {"A", "=", "\"unclosed to end"}},
        {"P=c:\\d(1),2.3/x", {"P", "=", "c:\\d(1),2.3/x"}},
        // 0x82 0x3D: the second byte is not an equals sign; 0x95 0x22 not a quote.
        {std::string("A=\x82=b \x95\"c"), {"A", "=", std::string("\x82=b"), std::string("\x95\"c")}},
        // A lone lead byte at the very end stays one byte.
        {std::string("A=\x82"), {"A", "=", std::string("\x82")}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

// 4000 bytes still fit, giving A, =, the long value and B. One byte more loses that token and the
// B=1 behind it.
TEST(KeywordTokenizer, OverlongTokenEndsTheText)
{
    EXPECT_EQ(tokens("A=" + std::string(4000, 'x') + " B").size(), 4u);
    EXPECT_EQ(tokens("A=" + std::string(4001, 'x') + " B=1"), (V{"A", "="}));
}

TEST(KeywordTokenizer, RandomTextsStayInsideTheirBuffer)
{
    // The fixed seed repeats the same texts on each run.
    std::mt19937 rng(7);
    const char alphabet[] = {'=', '"', '\'', ' ', 'a', '\x81', '\x9f', '\xe0', '\xfc', '\x5c', '\t', ','};
    for (int round = 0; round < 3000; ++round) {
        size_t n = rng() % 40;
        // Exactly-sized heap buffer so that a read past the end trips the sanitizer.
        std::unique_ptr<char[]> buf(new char[n == 0 ? 1 : n]);
        for (size_t i = 0; i < n; ++i) buf[i] = alphabet[rng() % sizeof alphabet];
        keyword_tokenizer tk;
        tokenizer_start(&tk, buf.get(), n);
        std::string t;
        size_t total = 0;
        while (tokenizer_next(&tk, &t) == RTN_OK) {
            total += t.size();
            ASSERT_FALSE(t.empty());
        }
        // Blanks between tokens are dropped, so the sum may fall short of n but never exceed it.
        EXPECT_LE(total, n);
    }
}
