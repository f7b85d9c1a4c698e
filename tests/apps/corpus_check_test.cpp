// Every real dump of the corpus, converted the way a user does (ALL=Y HEADER=N
// OUT_CHARSET=UTF8): each record of each listed table has one field per column, NUMBER
// and FLOAT fields are decimal numbers, DATE and TIMESTAMP fields are dates, the text is
// whole UTF-8 whatever the dump's character set, and each
// table holds the rows its listing names, which agree with the export log and the Data
// Pump job's master table where the dump has them. Nothing is said on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"

namespace {

const std::string CORPUS = QL_CORPUS_DIR;

using corpus_dump = corpus_entry;

enum column_kind { PLAIN, NUMERIC, DATE };

struct listed_table {
    std::string owner;
    std::string name;
    long long rows = 0;
    std::vector<std::string> columns;
    std::vector<column_kind> kinds;
};

column_kind kind_of(const std::string& line)
{
    static const std::regex numeric(R"(\s(NUMBER(\(\d+(,\d+)?\))?|FLOAT\(\d+\))$)");
    static const std::regex date(R"(\s(DATE|TIMESTAMP( WITH( LOCAL)? TIME ZONE)?)$)");
    if (std::regex_search(line, numeric)) return NUMERIC;
    if (std::regex_search(line, date)) return DATE;
    return PLAIN;
}

// The tables of a listing (UTF-8) with their rows and their columns' names and kinds;
// partition lines are not tables.
std::vector<listed_table> tables_of(const std::string& listing)
{
    static const std::regex head(R"(^ユーザ=(.*) テーブル=(.*) 件数=(\d+)$)");
    std::vector<listed_table> tables;
    std::stringstream s(listing);
    std::smatch m;
    for (std::string line; std::getline(s, line);) {
        if (std::regex_match(line, m, head)) {
            tables.push_back({m[1], m[2], std::stoll(m[3]), {}, {}});
        } else if (!tables.empty() && line.rfind("    ", 0) == 0 && line.find("パーティション=") == std::string::npos) {
            std::string rest = line.substr(4);
            tables.back().columns.push_back(rest.substr(0, rest.find(' ')));
            tables.back().kinds.push_back(kind_of(line));
        }
    }
    return tables;
}

// Records of a CSV file: quoted fields may hold delimiters and line breaks.
// Whole UTF-8 with no replacement character: every text value came through its
// character set's conversion (an undecodable byte would show as U+FFFD and a warning).
bool whole_utf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return s.find("\xEF\xBF\xBD") == std::string::npos;
}

std::vector<std::vector<std::string>> records_of(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    return records;
}

// The files ALL=Y writes: a table name met again gets a number, and in Data Pump dumps
// first its owner in front.
std::string file_of(const corpus_dump& d, const listed_table& t, std::set<std::string>* names, std::set<std::string>* used)
{
    std::string base = t.name;
    if (d.kind == "datapump" && !names->insert(t.name).second) base = t.owner + "." + t.name;
    std::string file = base + ".csv";
    for (int n = 2; used->count(file) != 0; ++n) file = base + "_" + std::to_string(n) + ".csv";
    used->insert(file);
    return file;
}

// Rows per table as the export log beside the dump gives them: classic logs name the
// table alone, Data Pump logs OWNER.TABLE.
std::map<std::string, long long> logged_rows(const std::string& file)
{
    std::map<std::string, long long> rows;
    std::ifstream log(std::filesystem::path(CORPUS + "/" + file).replace_extension(".log"));
    static const std::regex classic(R"(exporting table\s+(\S+)\s+(\d+) rows exported)");
    static const std::regex pump(R"re(exported "([^"]+)"\."([^"]+)"\s+\S+ \S+\s+(\d+) rows)re");
    std::smatch m;
    for (std::string line; std::getline(log, line);) {
        if (std::regex_search(line, m, classic)) rows[m[1]] = std::stoll(m[2]);
        if (std::regex_search(line, m, pump)) rows[std::string(m[1]) + "." + std::string(m[2])] = std::stoll(m[3]);
    }
    return rows;
}

int column_at(const listed_table& t, const std::string& name)
{
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// Rows per OWNER.TABLE that the job's master table recorded as completed: a table's own
// TABLE_DATA row, or else the sum of its partitions'.
std::map<std::string, long long> job_rows(const listed_table& master, const std::vector<std::vector<std::string>>& rows)
{
    const int type = column_at(master, "OBJECT_TYPE"), owner = column_at(master, "OBJECT_SCHEMA"),
              name = column_at(master, "OBJECT_NAME"), partition = column_at(master, "PARTITION_NAME"),
              done = column_at(master, "COMPLETED_ROWS");
    std::map<std::string, long long> whole, pieces;
    if (type < 0 || owner < 0 || name < 0 || partition < 0 || done < 0) return whole;
    for (const auto& r : rows) {
        if (r.size() != master.columns.size() || r[type] != "TABLE_DATA" || r[done].empty() || r[name].empty()) {
            continue;
        }
        std::string key = r[owner] + "." + r[name];
        (r[partition].empty() ? whole[key] : pieces[key]) += std::stoll(r[done]);
    }
    for (const auto& [key, n] : pieces) whole.emplace(key, n);
    return whole;
}

void check_records(const listed_table& t, const std::vector<std::vector<std::string>>& records)
{
    static const std::regex decimal(R"(^-?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$)");
    static const std::regex date(R"(^-?\d{4}/\d{2}/\d{2}( \d{2}:\d{2}:\d{2}(\.\d*)?)?$)");
    EXPECT_EQ(static_cast<long long>(records.size()), t.rows) << t.name << ": records against the listing";
    int reported = 0;
    for (size_t r = 0; r < records.size() && reported < 3; ++r) {
        const auto& fields = records[r];
        if (fields.size() != t.columns.size()) {
            ADD_FAILURE() << t.name << " record " << r + 1 << ": " << fields.size() << " fields for "
                          << t.columns.size() << " columns";
            ++reported;
            continue;
        }
        for (size_t c = 0; c < fields.size(); ++c) {
            const std::string& v = fields[c];
            bool bad = !v.empty() && ((t.kinds[c] == NUMERIC && !std::regex_match(v, decimal)) ||
                                      (t.kinds[c] == DATE && !std::regex_match(v, date)));
            if (bad) {
                ADD_FAILURE() << t.name << " record " << r + 1 << " " << t.columns[c] << ": \"" << v.substr(0, 40)
                              << "\" is no " << (t.kinds[c] == NUMERIC ? "number" : "date");
                ++reported;
            }
        }
    }
}

class CorpusCheck : public testing::TestWithParam<corpus_dump> {};

TEST_P(CorpusCheck, EveryRecordHasItsFieldsTypesAndRows)
{
    const corpus_dump& d = GetParam();
    QL_SKIP_WITHOUT_CORPUS(d.file.empty() ? "MANIFEST.tsv" : d.file);
    ASSERT_FALSE(d.file.empty()) << "the corpus manifest names no dump";
    const std::string path = CORPUS + "/" + d.file;

    program_run listing = run_program("quilcli", {"FILE=" + path, "LIST=Y"});
    if (d.kind == "compressed") {
        EXPECT_EQ(listing.status, 255);
        EXPECT_NE(listing.err.find("圧縮ダンプファイル"), std::string::npos) << listing.err;
        return;
    }
    if (corpus_cut_by_export(d.file)) {
        ASSERT_EQ(listing.status, 255) << listing.err;
        EXPECT_NE(listing.err.find("でファイルが終わっています"), std::string::npos) << listing.err;
    } else {
        ASSERT_EQ(listing.status, 0) << listing.err;
        EXPECT_EQ(listing.err, "");
        EXPECT_NE(listing.out.find("正常終了"), std::string::npos);
    }
    std::vector<listed_table> tables = tables_of(listing.out);

    std::string folder = temp_folder();
    program_run all =
        run_program("quilcli", {"FILE=" + path, "ALL=Y", "HEADER=N", "OUT_CHARSET=UTF8", "OUT_FILE=" + folder});
    EXPECT_EQ(all.status, corpus_cut_by_export(d.file) ? 255 : 0) << all.err;
    EXPECT_EQ(all.err.empty(), !corpus_cut_by_export(d.file)) << all.err;

    std::set<std::string> names, used;
    size_t questions = 0;  // '?' in the outputs
    std::map<std::string, long long> listed, job;
    for (const listed_table& t : tables) {
        SCOPED_TRACE(t.owner + "." + t.name);
        std::string file = folder + "/" + file_of(d, t, &names, &used);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const std::string text = read_file(file);
        EXPECT_TRUE(whole_utf8(text)) << file;
        questions += static_cast<size_t>(std::count(text.begin(), text.end(), '?'));
        std::vector<std::vector<std::string>> records = records_of(text);
        check_records(t, records);
        listed.emplace(t.owner + "." + t.name, t.rows);
        listed.emplace(t.name, t.rows);
        if (t.owner + "." + t.name == d.job) job = job_rows(t, records);
    }
    std::filesystem::remove_all(folder);
    // No set of the corpus has '?' as a second byte, so each '?' written stands for one
    // stored in the dump, not for a character lost on the way.
    const std::string stored = read_file(path);
    EXPECT_LE(questions, static_cast<size_t>(std::count(stored.begin(), stored.end(), '?')));

    if (d.kind == "datapump") {
        EXPECT_FALSE(job.empty()) << "no TABLE_DATA rows in the master table " << d.job;
    }
    std::map<std::string, long long> logged = logged_rows(d.file);
    for (const auto* counts : {&job, &logged}) {
        for (const auto& [table, rows] : *counts) {
            // Tables exported without rows may have no metadata and so no listing.
            if (rows == 0 && listed.count(table) == 0) continue;
            ASSERT_EQ(listed.count(table), 1u) << table << " is not listed";
            EXPECT_EQ(listed[table], rows) << table << (counts == &job ? ": master table" : ": export log");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dumps, CorpusCheck, testing::ValuesIn(corpus_cases(corpus_manifest())),
                         [](const testing::TestParamInfo<corpus_dump>& p) { return corpus_case_name(p.param); });

}  // namespace
