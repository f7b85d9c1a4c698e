// The classic dumps of the corpus: every table that a CREATE TABLE statement names is
// listed with its rows, ALL=Y writes those rows, and UTF-8 output is valid UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "classic_test_support.h"
#include "core/console_text.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"

namespace {

// The names are needed while the suite is instantiated, before any test runs. At least one entry
// must come back, because a skip can only be reported by a test that exists.
std::vector<std::string> classic_dumps()
{
    std::vector<std::string> files;
    for (const corpus_entry& d : corpus_manifest()) {
        if (d.kind == "classic") files.push_back(d.file);
    }
    if (files.empty()) {
        files.push_back("MANIFEST.tsv");  // no corpus: the tests skip
    }
    return files;
}

std::string corpus_path(const std::string& file)
{
    return std::string(QL_CORPUS_DIR) + "/" + file;
}

// Table names of the CREATE TABLE statements, in dump order.
std::vector<std::string> created_tables(const std::string& bytes)
{
    std::vector<std::string> names;
    const std::string key = "CREATE TABLE \"";
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        // A hit counts at offset 0 or right behind a line feed or NUL, where a statement can
        // start. The same words inside a row's text are passed over.
        if (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\0') {
            continue;
        }
        size_t start = at + key.size();
        names.push_back(bytes.substr(start, bytes.find('"', start) - start));
    }
    return names;
}

// "exporting table NAME N rows exported" lines of the export log beside a dump.
std::map<std::string, uint64_t> logged_rows(const std::string& dump_file)
{
    std::map<std::string, uint64_t> rows;
    // The log shares the dump's base name, so a.dmp is looked up as a.log. If it is missing,
    // getline fails at once, the map stays empty and the caller's row check has nothing to
    // compare.
    std::filesystem::path log = std::filesystem::path(corpus_path(dump_file)).replace_extension(".log");
    std::ifstream in(log);
    std::string line;
    std::regex pattern(R"(exporting table\s+(\S+)\s+(\d+) rows exported)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, pattern)) {
            // A name logged twice keeps its last count.
            rows[m[1]] = std::stoull(m[2]);
        }
    }
    return rows;
}

bool is_ascii(const std::string& s)
{
    for (char c : s) {
        // Where char is signed, bytes from 0x80 up are negative, so without the cast this
        // comparison would never be true.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

struct listed_table {
    std::string name;
    uint64_t rows;
};

// Entries of other kinds are left out, so that the result can be matched by index with
// created_tables(), which has one name for each statement.
std::vector<listed_table> listed_tables(const catalogue& cat)
{
    std::vector<listed_table> tables;
    for (int i = 0; i < cat.entry_ct; ++i) {
        const catalogue_entry& e = cat.entries[i];
        if (e.kind == CAT_TABLE || e.kind == CAT_PARTITIONED) {
            tables.push_back({e.name, e.rows});
        }
    }
    return tables;
}

// Lists the dump's tables; returns the listing as UTF-8.
std::string list_tables(classic_run& r, const std::string& file)
{
    r.dump_file(corpus_path(file));
    r.list();
    testing::internal::CaptureStdout();
    int rc = r.run();
    std::string listing = console_to_utf8(testing::internal::GetCapturedStdout());
    // A dump that the export itself cut short must end in RTN_READ but still fills the catalogue.
    // EXPECT rather than ASSERT lets the listing go back to the caller for its own checks.
    EXPECT_EQ(rc, corpus_cut_by_export(file) ? RTN_READ : RTN_OK) << r.message;
    return listing;
}

class ClassicCorpus : public testing::TestWithParam<std::string> {};

TEST_P(ClassicCorpus, ListsEveryCreatedTableWithTheLoggedRows)
{
    QL_SKIP_WITHOUT_CORPUS(GetParam());
    classic_run r;
    std::string listing = list_tables(r, GetParam());
    EXPECT_NE(listing.find("正常終了"), std::string::npos);

    std::vector<std::string> created = created_tables(read_file(corpus_path(GetParam())));
    std::vector<listed_table> listed = listed_tables(r.cat);
    // This has to be an ASSERT, since the loop below indexes listed with positions from created.
    ASSERT_EQ(listed.size(), created.size());
    for (size_t i = 0; i < created.size(); ++i) {
        // The bytes of other names depend on the character set, so those tables are covered by the
        // count alone.
        if (is_ascii(created[i])) {
            EXPECT_EQ(listed[i].name, created[i]);
        }
    }
    for (const auto& [name, rows] : logged_rows(GetParam())) {
        auto it = std::find_if(listed.begin(), listed.end(), [&](const listed_table& t) { return t.name == name; });
        // The next line dereferences the iterator, so a missing table must stop the test here.
        ASSERT_NE(it, listed.end()) << name;
        EXPECT_EQ(it->rows, rows) << name;
    }
}

TEST_P(ClassicCorpus, AllTablesWriteTheListedRowsAsValidUtf8)
{
    QL_SKIP_WITHOUT_CORPUS(GetParam());
    // This first run only supplies the expected tables and row counts for the files written by the
    // second.
    classic_run lister;
    list_tables(lister, GetParam());

    temp_folder folder;
    classic_run r;
    r.dump_file(corpus_path(GetParam()));
    r.all(folder.path.string());
    r.opt.out_charset = CS_UTF8;
    // The check at the end takes one line for each row, which holds only while no value spreads
    // over several lines.
    r.set_text(r.opt.newline_char, sizeof r.opt.newline_char, " ");
    ASSERT_EQ(r.run(), corpus_cut_by_export(GetParam()) ? RTN_READ : RTN_OK) << r.message;

    for (const listed_table& t : listed_tables(lister.cat)) {
        if (!is_ascii(t.name)) {
            continue;
        }
        std::string path = folder.file(t.name + ".csv");
        ASSERT_TRUE(std::filesystem::exists(path)) << t.name;
        std::string text = read_file(path);
        EXPECT_TRUE(is_valid_utf8(text)) << t.name;
        size_t lines = split_lines(text).size();
        // The header line is taken off, so 15 lines mean 14 rows. An empty file counts as 0 rows,
        // because 0 - 1 would wrap around in size_t.
        EXPECT_EQ(lines == 0 ? 0 : lines - 1, t.rows) << t.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Dumps, ClassicCorpus, testing::ValuesIn(classic_dumps()),
                         [](const testing::TestParamInfo<std::string>& p) {
                             std::string name = p.param;
                             for (char& c : name) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so a-b.dmp becomes a_b_dmp. Two files that differ only in other
                                 // characters would get the same name, which GoogleTest refuses.
                                 // The cast keeps negative char values away from isalnum, where
                                 // they are undefined.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
