// Real dumps against the character-set layer: Japanese text taken from a dump (AL32UTF8
// column data) survives every route through Shift-JIS, EUC-JP, JIS and UTF-16 unchanged,
// and the ids Oracle wrote are the ones the table gives.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/charset_convert.h"
#include "tests/support/corpus_available.h"
#include "tests/support/files.h"
#include "values/charset_table.h"

namespace {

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
    QL_SKIP_WITHOUT_CORPUS("Kinoamakuma-NewRepo1__EXPDAT.DMP");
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

namespace {

// Text of each element <tag>...</tag> in the data, in order.
std::vector<std::string> elements(const std::string& data, const std::string& tag)
{
    std::vector<std::string> found;
    std::string open = "<" + tag + ">";
    for (size_t p = data.find(open); p != std::string::npos; p = data.find(open, p + 1)) {
        size_t start = p + open.size();
        size_t end = data.find('<', start);
        if (end != std::string::npos) found.push_back(data.substr(start, end - start));
    }
    return found;
}

// Tab-separated fields of the manifest's lines, keyed by column name.
std::vector<std::map<std::string, std::string>> manifest()
{
    std::istringstream in(read_file(std::string(QL_CORPUS_DIR) + "/MANIFEST.tsv"));
    std::vector<std::string> columns;
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
        if (columns.empty()) {
            columns = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < fields.size() && i < columns.size(); ++i) row[columns[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

// The three character-set ids of a classic header: 16-bit big-endian, after the seven
// text lines that start at "EXPORT:".
std::vector<int> classic_header_ids(const std::string& data)
{
    size_t p = data.find("EXPORT:");
    for (int line = 0; line < 7 && p != std::string::npos; ++line) p = data.find('\n', p) + 1;
    if (p == std::string::npos || p + 6 > data.size()) return {};
    auto u16 = [&](size_t i) { return static_cast<unsigned char>(data[i]) << 8 | static_cast<unsigned char>(data[i + 1]); };
    return {u16(p), u16(p + 2), u16(p + 4)};
}

}  // namespace

// Data Pump documents carry each column's CHARSETID beside the table's CHARSET and
// NCHARSET names: Oracle's own pairing of ids and names.
TEST(CharsetCorpus, DataPumpDocumentsPairIdsAndNamesAsTheTableDoes)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    int documents = 0;
    for (const auto& row : manifest()) {
        if (row.at("kind") != "datapump") continue;
        SCOPED_TRACE(row.at("file"));
        std::string data = read_file(std::string(QL_CORPUS_DIR) + "/" + row.at("file"));
        std::vector<std::string> names = elements(data, "CHARSET");
        std::vector<std::string> nnames = elements(data, "NCHARSET");
        ASSERT_FALSE(names.empty());
        const oracle_charset* cs = qln_charset_by_name(names[0]);
        const oracle_charset* ncs = qln_charset_by_name(nnames.at(0));
        ASSERT_NE(cs, nullptr) << names[0];
        ASSERT_NE(ncs, nullptr) << nnames[0];
        std::vector<std::string> ids = elements(data, "CHARSETID");
        std::vector<std::string> forms = elements(data, "CHARSETFORM");
        ASSERT_EQ(ids.size(), forms.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            if (forms[i] == "1" || forms[i] == "2") {
                EXPECT_EQ(std::stoi(ids[i]), forms[i] == "1" ? cs->id : ncs->id);
            }
        }
        // The two bytes in front of each document are the set's id too.
        size_t xml = data.find("<?xml");
        ASSERT_GE(xml, 2u);
        EXPECT_EQ(static_cast<unsigned char>(data[xml - 2]) << 8 | static_cast<unsigned char>(data[xml - 1]), cs->id);
        ++documents;
    }
    EXPECT_GT(documents, 0);
}

// Every id of a classic header in the corpus is a set the table knows, under the name
// the manifest gives it; the export log names the client and server sets in words.
TEST(CharsetCorpus, ClassicHeaderIdsAreKnownSets)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    for (const auto& row : manifest()) {
        if (row.at("kind") != "classic") continue;
        SCOPED_TRACE(row.at("file"));
        std::string data = read_file(std::string(QL_CORPUS_DIR) + "/" + row.at("file"));
        std::vector<int> ids = classic_header_ids(data);
        ASSERT_EQ(ids.size(), 3u);
        for (int id : ids) {
            const oracle_charset* cs = qln_charset_by_id(id);
            ASSERT_NE(cs, nullptr) << id;
            std::string named = std::string(cs->name) + "(" + std::to_string(id) + ")";
            EXPECT_NE(row.at("charset_info").find(named), std::string::npos) << named;
        }
        std::string base = row.at("file").substr(0, row.at("file").rfind('.'));
        std::string log = read_file(std::string(QL_CORPUS_DIR) + "/" + base + ".log");
        if (log.empty()) continue;
        const oracle_charset* client = qln_charset_by_id(ids[0]);
        const oracle_charset* server = qln_charset_by_id(ids[1]);
        EXPECT_NE(log.find(std::string("Export done in ") + client->name + " character set"), std::string::npos);
        EXPECT_NE(log.find(std::string("server uses ") + server->name + " character set"), std::string::npos);
    }
}
