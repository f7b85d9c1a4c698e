// Japanese text taken from a real dump (AL32UTF8 column data) must survive every route
// through Shift-JIS, EUC-JP, JIS and UTF-16 unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/charset_convert.h"

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_three_byte_utf8(const std::string& s, size_t i)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    return i + 2 < s.size() && b(i) >= 0xE3 && b(i) <= 0xE9 && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80;
}

// Runs of at least two three-byte UTF-8 characters (kana and kanji).
std::vector<std::string> japanese_runs(const std::string& data)
{
    std::vector<std::string> runs;
    for (size_t i = 0; i < data.size();) {
        size_t end = i;
        while (is_three_byte_utf8(data, end)) end += 3;
        if (end - i >= 6) runs.push_back(data.substr(i, end - i));
        i = end > i ? end : i + 1;
    }
    return runs;
}

std::string through(int via, const std::string& utf8)
{
    std::string text = utf8;
    EXPECT_EQ(qln_convert_charset(CS_UTF8, via, text), RTN_OK);
    EXPECT_EQ(qln_convert_charset(via, CS_UTF8, text), RTN_OK);
    return text;
}

}  // namespace

TEST(CharsetCorpus, JapaneseTextOfARealDumpSurvivesEveryRoute)
{
    std::string data = read_file(std::string(QL_CORPUS_DIR) + "/Kinoamakuma-NewRepo1__EXPDAT.DMP");
    ASSERT_FALSE(data.empty()) << "corpus dump not present";
    std::vector<std::string> runs = japanese_runs(data);
    ASSERT_FALSE(runs.empty());
    for (const std::string& run : runs) {
        for (int via : {CS_SJIS, CS_EUC, CS_JIS, CS_UTF16}) {
            EXPECT_EQ(to_hex(through(via, run)), to_hex(run)) << "via " << via;
        }
    }
}
