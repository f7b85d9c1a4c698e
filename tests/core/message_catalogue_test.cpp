#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/message_catalogue.h"

namespace {

namespace fs = std::filesystem;

struct literal {
    std::string where;
    std::string text;  // UTF-8, escapes resolved, adjacent literals joined
};

bool is_ascii(const std::string& s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

size_t skip_blanks(const std::string& src, size_t i)
{
    while (i < src.size() && std::strchr(" \t\r\n", src[i]) != nullptr) ++i;
    return i;
}

// Reads one "..." literal whose opening quote is at src[i]; returns the position after it.
size_t read_literal(const std::string& src, size_t i, std::string* text)
{
    for (++i; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] != '\\') {
            text->push_back(src[i]);
            continue;
        }
        char e = src[++i];
        if (e == 'n') {
            text->push_back('\n');
        } else if (e == 't') {
            text->push_back('\t');
        } else if (e == 'x') {
            size_t used = 0;
            text->push_back(static_cast<char>(std::stoi(src.substr(i + 1, 2), &used, 16)));
            i += used;
        } else {
            text->push_back(e);
        }
    }
    return i + 1;
}

// The string literals of a C++ source, comments, character literals and raw strings skipped.
std::vector<literal> literals_of(const fs::path& file, const std::string& name)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string src = ss.str();
    std::vector<literal> out;
    for (size_t i = 0; i < src.size();) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i);
            i = i == std::string::npos ? i : i + 2;
        } else if (src[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
            for (++i; i < src.size() && src[i] != '\''; ++i) i += src[i] == '\\';
            ++i;
        } else if (src[i] == '"' && i > 0 && src[i - 1] == 'R') {
            std::string delim = src.substr(i + 1, src.find('(', i) - i - 1);
            i = src.find(")" + delim + "\"", i) + delim.size() + 2;
        } else if (src[i] == '"') {
            literal lit{name + ":" + std::to_string(std::count(src.begin(), src.begin() + i, '\n') + 1), ""};
            i = read_literal(src, i, &lit.text);
            for (size_t j = skip_blanks(src, i); j < src.size() && src[j] == '"'; j = skip_blanks(src, i)) {
                i = read_literal(src, j, &lit.text);
            }
            out.push_back(lit);
            continue;
        } else {
            ++i;
        }
        if (i == std::string::npos) break;
    }
    return out;
}

// Sources of the console programs: every folder but the tests, benchmarks, build trees,
// the viewer (window texts), the fixture builder, and the workbook library's keywords
// (its texts/ folder holds its messages); the property language's summary lists the
// Japanese keywords themselves.
bool console_source(const std::string& rel)
{
    for (const char* skip : {"tests/", "bench/", "build", "cmake/", "scripts/", "samples/", "viewer/", "tools/fixture/",
                             ".git"}) {
        if (rel.rfind(skip, 0) == 0) return false;
    }
    if (rel.rfind("workbook/", 0) == 0 && rel.rfind("workbook/text/", 0) != 0) return false;
    if (rel == "workbook/text/boks_help.cpp") return false;
    std::string ext = fs::path(rel).extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".c";
}

// The literal text between the conversions of every row's Japanese form.
std::vector<std::string> row_pieces()
{
    size_t count = 0;
    const english_row* rows = english_rows(&count);
    std::vector<std::string> pieces;
    for (size_t i = 0; i < count; ++i) {
        std::string ja = rows[i].japanese;
        size_t from = 0;
        for (size_t at; (at = ja.find('%', from)) != std::string::npos; from = ja.find_first_of("sdxuc", at) + 1) {
            pieces.push_back(ja.substr(from, at - from));
        }
        pieces.push_back(ja.substr(from));
    }
    return pieces;
}

// A line has an English form when the catalogue translates it (as a whole line, or as a
// fragment) into ASCII, or when it is a piece of a message put together from several
// literals and some row holds it between its conversions.
bool has_english(const std::string& line, const std::vector<std::string>& pieces)
{
    std::string english;
    if (english_line(line, true, &english)) return is_ascii(english);
    for (const auto& p : pieces) {
        if (p.find(line) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(MessageCatalogue, EveryJapaneseConsoleTextHasAnEnglishForm)
{
    fs::path top = QL_SOURCE_DIR;
    std::vector<std::string> missing;
    std::vector<std::string> pieces = row_pieces();
    size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        std::string rel = fs::relative(entry.path(), top).generic_string();
        if (!entry.is_regular_file() || !console_source(rel)) continue;
        for (const literal& lit : literals_of(entry.path(), rel)) {
            if (is_ascii(lit.text)) continue;
            std::string sjis = utf8_to_sjis(lit.text);
            std::stringstream lines(sjis);
            for (std::string line; std::getline(lines, line);) {
                if (is_ascii(line)) continue;
                ++checked;
                if (!has_english(line, pieces)) {
                    missing.push_back(lit.where + ": " + sjis_to_utf8(line));
                }
            }
        }
    }
    EXPECT_GT(checked, 0u);
    std::string list;
    for (const auto& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "Japanese texts without an English form in core/message_catalogue.cpp:" << list;
}

TEST(MessageCatalogue, RowsAreSound)
{
    size_t count = 0;
    const english_row* rows = english_rows(&count);
    std::set<std::string> seen;
    auto conversions = [](const std::string& s) {
        size_t n = 0;
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i] == '%') {
                n += s[i + 1] != '%';
                ++i;
            }
        }
        return n;
    };
    for (size_t i = 0; i < count; ++i) {
        std::string ja = rows[i].japanese;
        std::string en = rows[i].english;
        std::string shown = sjis_to_utf8(ja);
        EXPECT_TRUE(is_ascii(en)) << shown;
        EXPECT_EQ(conversions(ja), conversions(en)) << shown;
        EXPECT_EQ(ja.find('\n'), std::string::npos) << shown;
        EXPECT_TRUE(seen.insert(ja).second) << "twice: " << shown;
    }
}

TEST(MessageCatalogue, TranslatesLinesAndKeepsNamesAsTheyAre)
{
    struct {
        const char* japanese;  // UTF-8 here, Shift-JIS to the catalogue
        const char* english;
    } cases[] = {
        {"ERROR: ダンプファイルオープンエラー (\"/tmp/表.dmp\")\n", "ERROR: cannot open the dump file (\"/tmp/表.dmp\")\n"},
        // A message inside a message, and a table whose name is a word of the catalogue.
        {"WARNING: 行データを解析できないためテーブルを読み飛ばしました。 テーブル名: (テーブル)\n",
         "WARNING: a table was skipped because its rows could not be parsed. table: (テーブル)\n"},
        {"\nユーザ=S テーブル=テーブル 件数=1\n    パーティション=P1 (No.1) 件数=1\n\n正常終了 抽出可能テーブル(パーティション)数=1\n",
         "\nOwner=S Table=テーブル Rows=1\n    Partition=P1 (No.1) Rows=1\n\nCompleted. Extractable tables (partitions)=1\n"},
        {"ERROR: 内部処理エラー(e2c_x() rc=-3) テーブル名: (EMP)\n", "ERROR: internal error (e2c_x() rc=-3) table: (EMP)\n"},
        {"BOKS-02311 書式指定値が不正です(\"\"文字列\"は空セルにのみ指定可能です。\")。",
         "BOKS-02311 Invalid format (\"the text format fits only empty cells.\")."},
        // Text the catalogue does not know stays as it is; so does a fragment on its own line.
        {"ID,名前\nテーブル\n", "ID,名前\nテーブル\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sjis_to_utf8(english_text(utf8_to_sjis(c.japanese))), c.english) << c.japanese;
    }
}
