// Scripts of the SQL writer loaded into real PostgreSQL and MariaDB servers: every row
// that comes back must hold the values the dump decoded to.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <cstring>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "sql_capture.h"
#include "sql_client.h"
#include "sql_target.h"
#include "writers/sql_names.h"
#include "tools/fixture/fixture_file.h"
#include "values/value.h"
#include "tests/support/corpus_available.h"

namespace {

// Every type that takes part, with quotes, backslashes, tabs, line breaks, Japanese
// text, long numbers, fractions of seconds and NULLs. Control characters are given as
// their stored bytes (UTF-8, and UTF-16 for NVARCHAR2).
const char ALL_TYPES[] = R"(charset AL32UTF8
table SCOTT.ALL_TYPES
column ID NUMBER(4)
column C CHAR(12)
column NC NCHAR(6)
column V VARCHAR2(200)
column NV NVARCHAR2(100)
column N NUMBER
column NF NUMBER(10, 4)
column F FLOAT
column BF BINARY_FLOAT
column BD BINARY_DOUBLE
column D DATE
column TS TIMESTAMP(6)
column TS9 TIMESTAMP(9)
column R RAW(4)
row 1 | abc | 日本 | "it's ""double"" back\slash" | 日本語テキスト | -12.5 | 3.1416 | 1.5 | 3.14159 | 0.333333 | 2024-03-05 07:08:09 | 2024-03-05 07:08:09.123456 | 2024-03-05 07:08:09.123456789 | 0102
row 2 | NULL | NULL | hex:6109620A630D0A64 | hex:00780009007900270022005C | 12345678901234567890123456789012345678 | -0.0001 | -0.123456789012345678 | -2.5 | 12345.678901 | 1999-12-31 23:59:59 | 2000-01-01 00:00:00 | 1901-01-01 00:00:00.5 | NULL
row 3 | "O'Brien " | ｶﾅ | \\ | "\" | 0.5 | 0 | 100 | 100 | -1e-5 | 1901-01-01 00:00:00 | NULL | NULL | FF
row 4 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL
)";

// Shift-JIS data whose double-byte characters end in 0x5C (表, ソ, 能), beside real
// backslashes and quotes.
const char SJIS_5C[] = R"(charset JA16SJIS
table SCOTT.SJIS_TEXT
column ID NUMBER(4)
column V VARCHAR2(40)
column C CHAR(10)
row 1 | 表示 | ソ\
row 2 | "能力'表""" | \表
row 3 | 十表ソ能 | NULL
)";

// Japanese table and column names in a UTF-8 export.
const char JAPANESE_NAMES[] = R"(charset AL32UTF8
table SCOTT.社員
column 番号 NUMBER(4)
column 名前 VARCHAR2(40)
row 1 | 山田
row 2 | NULL
)";

// Reserved and mixed-case names, every type a Data Pump table takes, NOT NULL columns,
// and a second table with NULLs in every column.
const char NAMES_AND_TYPES[] = R"(dump datapump
charset AL32UTF8
table SCOTT.ORDER
column ID NUMBER(4) NOT NULL
column MyCol VARCHAR2(20) NOT NULL
column emp CHAR(5)
column USER NVARCHAR2(10)
column KEY NCHAR(3)
column AMOUNT NUMBER(12, 2)
column N NUMBER
column I INTEGER
column F FLOAT
column D DATE NOT NULL
column TS TIMESTAMP(6)
column TS3 TIMESTAMP(3)
column TZ TIMESTAMP(6) WITH TIME ZONE
column LTZ TIMESTAMP WITH LOCAL TIME ZONE
column YM INTERVAL YEAR(2) TO MONTH
column BF BINARY_FLOAT
column BD BINARY_DOUBLE
column R RAW(4)
row 1 | "it's R&D" | ab | 日本語 | ｶﾅ | 1234567890.12 | -0.000123 | 42 | 2.5 | 2026-01-21 19:38:07 | 2024-03-05 07:08:09.123456 | 2024-03-05 07:08:09.123 | 2024-03-05 07:08:09.5 +09:00 | 2024-03-05 07:08:09 | NULL | 1.5 | -2.25 | 0102
row 2 | "back\slash ""quoted""" | NULL | NULL | NULL | NULL | NULL | NULL | NULL | 2026-01-21 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL
table SCOTT.MixedCase
column Level NUMBER
column select VARCHAR2(30)
column WHEN DATE
column Note CLOB
row 1 | x | 2000-02-29 23:59:59 | text
row NULL | NULL | NULL | NULL
)";

std::string hex_upper(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string every_byte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// National text beyond one character set: Japanese, Korean, Greek, Cyrillic, and
// characters outside the Basic Multilingual Plane (UTF-16 surrogate pairs).
const char* const NCLOB_TEXTS[] = {"日本語 한국어 Ελληνικά Кириллица", "😀 𝄞 it's \\ ü"};

// Longer than an Oracle literal piece, in characters of three bytes.
std::string long_national_text()
{
    std::string text;
    for (int i = 0; i < 1500; ++i) text += "漢字";
    return text;
}

// LOB values of every kind a literal must carry: quotes, backslashes, line breaks,
// binary with every byte value, Japanese text, empty and NULL values, and values longer than an
// Oracle literal piece (4000 bytes) and than HEXTORAW takes (2000 bytes).
std::string lob_description(const char* kind)
{
    const std::string all_bytes = hex_upper(every_byte());
    std::string long_text;
    for (int i = 0; i < 700; ++i) long_text += "line " + std::to_string(i) + " it's\\ ";
    std::string long_blob;
    for (int i = 0; i < 12; ++i) long_blob += all_bytes;
    // A Data Pump table holds one LOB column: one table for each column's values.
    const std::vector<std::vector<std::string>> columns = {
        {"BODY CLOB", "\"it's \"\"quoted\"\" back\\\\slash\"", "hex:6C696E65310A6C696E65320D0A09746162", "NULL",
         long_text, "\"\""},
        {"NOTE CLOB", "日本語のテキスト", "NULL", "\"\"", long_text, "ｶﾅ"},
        {"NOTE_N NCLOB", NCLOB_TEXTS[0], NCLOB_TEXTS[1], "NULL", long_national_text(), "\"\""},
        {"DATA BLOB", all_bytes, "NULL", "\"\"", long_blob, "00"},
    };
    std::string description = std::string("dump ") + kind + "\ncharset AL32UTF8\n";
    for (const auto& c : columns) {
        description += "table APP.T_" + c[0].substr(0, c[0].find(' ')) + "\ncolumn ID NUMBER(4)\ncolumn " + c[0] + "\n";
        for (size_t row = 1; row < c.size(); ++row) description += "row " + std::to_string(row) + " | " + c[row] + "\n";
    }
    return description;
}

struct temp_folder {
    std::filesystem::path path;
    temp_folder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ql_sql_load_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
        path = tmpl;
    }
    ~temp_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string test_name()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "_" + info->name();
}

// Creates the tables (unless the scripts do), loads the scripts and compares every row
// of every table.
void expect_loaded(const sql_settings& s, const std::vector<captured_table>& tables,
                   const std::vector<std::string>& scripts, const std::string& db)
{
    ASSERT_EQ(server_fresh_database(s.dialect, db), "");
    for (const captured_table& t : tables) {
        if (!s.ddl) {
            ASSERT_EQ(server_execute(s.dialect, db, target_create(s.dialect, t)), "");
        }
    }
    for (const std::string& script : scripts) {
        // A script that creates its tables says its own encoding too.
        ASSERT_EQ(server_load(s.dialect, db, script, s.ddl ? -1 : s.out_charset), "");
    }
    for (const captured_table& t : tables) {
        std::string error;
        auto rows = server_rows(s.dialect, db, target_query(s.dialect, t), &error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(target_loaded(t, rows), target_expected(s, t)) << t.name;
    }
}

struct load_case {
    const char* name;
    const char* description;
    sql_settings settings;
};

const load_case load_cases[] = {
    {"postgresql utf8", ALL_TYPES, {SQL_POSTGRESQL, CS_UTF8, 0, true}},
    {"postgresql dates with time, no column list", ALL_TYPES, {SQL_POSTGRESQL, CS_UTF8, 2, false}},
    {"mysql utf8", ALL_TYPES, {SQL_MYSQL, CS_UTF8, 0, true}},
    {"mysql dates with time, no column list", ALL_TYPES, {SQL_MYSQL, CS_UTF8, 2, false}},
    {"postgresql shift-jis to utf8", SJIS_5C, {SQL_POSTGRESQL, CS_UTF8, 0, true}},
    {"postgresql shift-jis script", SJIS_5C, {SQL_POSTGRESQL, CS_SJIS, 0, false}},
    {"mysql shift-jis to utf8", SJIS_5C, {SQL_MYSQL, CS_UTF8, 0, true}},
    {"mysql shift-jis script", SJIS_5C, {SQL_MYSQL, CS_SJIS, 0, false}},
    {"postgresql euc-jp script", SJIS_5C, {SQL_POSTGRESQL, CS_EUC, 2, true}},
    {"postgresql japanese names", JAPANESE_NAMES, {SQL_POSTGRESQL, CS_UTF8, 0, true}},
    {"mysql japanese names in shift-jis", JAPANESE_NAMES, {SQL_MYSQL, CS_SJIS, 0, false}},
};

// Converts every listed table, loads them into both servers and compares every row.
void expect_dump_loaded(const std::string& dump, const std::vector<listed_table>& listing)
{
    temp_folder dir;
    for (int dialect : {SQL_POSTGRESQL, SQL_MYSQL}) {
        SCOPED_TRACE(dialect);
        sql_settings s{dialect, CS_UTF8, 2, true};
        std::vector<captured_table> tables;
        std::vector<std::string> scripts;
        for (const listed_table& l : listing) {
            std::string script = dir.file(l.name + std::to_string(dialect) + ".sql");
            sql_conversion conv = convert_to_sql(dump, l.owner, l.name, s, script);
            ASSERT_EQ(conv.rc, RTN_OK) << l.name << ": " << conv.message;
            uint64_t converted = conv.tables.empty() ? 0 : conv.tables[0].rows.size();
            EXPECT_EQ(converted, l.rows) << l.name;
            tables.insert(tables.end(), conv.tables.begin(), conv.tables.end());
            scripts.push_back(script);
        }
        expect_loaded(s, tables, scripts, database_name(test_name()) + "_" + std::to_string(dialect));
    }
}

std::vector<std::pair<std::string, uint64_t>> names_and_rows(const std::vector<listed_table>& listing)
{
    std::vector<std::pair<std::string, uint64_t>> pairs;
    for (const listed_table& l : listing) {
        pairs.emplace_back(l.name, l.rows);
    }
    return pairs;
}

}  // namespace

TEST(SqlLoad, ClassicDumpTablesComeBackWithTheLoggedRowCounts)
{
    QL_SKIP_WITHOUT_CORPUS("javierzc05-proyecto__hr.dmp");
    const std::string dump = std::string(QL_CORPUS_DIR) + "/javierzc05-proyecto__hr.dmp";
    std::vector<listed_table> listing = list_tables(dump);
    // As the export's own log counts them.
    const std::vector<std::pair<std::string, uint64_t>> logged = {
        {"COUNTRIES", 25}, {"DEPARTMENTS", 27}, {"EMPLOYEES", 107}, {"JOBS", 19},
        {"JOB_HISTORY", 10}, {"LOCATIONS", 23}, {"REGIONS", 4}};
    ASSERT_EQ(names_and_rows(listing), logged);
    expect_dump_loaded(dump, listing);
}

// Beside the HR tables, a statistics table with TIMESTAMP WITH TIME ZONE, RAW, CLOB and
// BLOB columns, and the export job's master table.
TEST(SqlLoad, DataPumpDumpTablesComeBackWithTheListedRowCounts)
{
    QL_SKIP_WITHOUT_CORPUS("OracleDataMana-ConvergedDatabase__HR.DMP");
    const std::string dump = std::string(QL_CORPUS_DIR) + "/OracleDataMana-ConvergedDatabase__HR.DMP";
    std::vector<listed_table> listing = list_tables(dump);
    ASSERT_EQ(listing.size(), 9u);
    expect_dump_loaded(dump, listing);
}

TEST(SqlLoad, SyntheticDumpsComeBackAsDecoded)
{
    temp_folder dir;
    int i = 0;
    for (const load_case& c : load_cases) {
        SCOPED_TRACE(c.name);
        std::string dump = dir.file("case" + std::to_string(i) + ".dmp");
        std::string script = dir.file("case" + std::to_string(i) + ".sql");
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, c.description, &error), RTN_OK) << error;
        sql_conversion conv = convert_to_sql(dump, "", "", c.settings, script);
        ASSERT_EQ(conv.rc, RTN_OK) << conv.message;
        ASSERT_EQ(conv.tables.size(), 1u);
        expect_loaded(c.settings, conv.tables, {script}, database_name(test_name()) + "_" + std::to_string(i));
        ++i;
    }
}

// With DDL=Y, ALL=Y and LOB=INLINE a script creates its tables and loads in one go on a
// fresh database, whatever its character set, and every value, CLOBs too, comes back.
TEST(SqlLoad, ScriptsCreateTheirTablesAndLoadInOneGo)
{
    temp_folder dir;
    const char* const descriptions[] = {NAMES_AND_TYPES, SJIS_5C, JAPANESE_NAMES};
    const sql_settings settings[] = {
        {SQL_POSTGRESQL, CS_UTF8, 0, true, true, true, true}, {SQL_POSTGRESQL, CS_SJIS, 0, true, true, true, true},
        {SQL_POSTGRESQL, CS_EUC, 1, true, true, true, true},  {SQL_MYSQL, CS_UTF8, 0, true, true, true, true},
        {SQL_MYSQL, CS_SJIS, 2, true, true, true, true},      {SQL_MYSQL, CS_EUC, 0, true, true, true, true},
    };
    int i = 0;
    for (const char* description : descriptions) {
        std::string dump = dir.file("names" + std::to_string(i) + ".dmp");
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, description, &error), RTN_OK) << error;
        for (const sql_settings& s : settings) {
            SCOPED_TRACE(std::to_string(i) + " dialect " + std::to_string(s.dialect) + " charset " +
                         std::to_string(s.out_charset));
            std::string script = dir.file("names" + std::to_string(i) + ".sql");
            sql_conversion conv = convert_to_sql(dump, "", "", s, script);
            ASSERT_EQ(conv.rc, RTN_OK) << conv.message;
            expect_loaded(s, conv.tables, {script}, database_name(test_name()) + "_" + std::to_string(i));
            ++i;
        }
    }
}

namespace {

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What can be checked of an Oracle script without a server: SET DEFINE OFF comes first,
// and every other line is one whole statement of the kinds the writer makes, ending in
// a semicolon, with its quotes balanced.
void expect_oracle_script_well_formed(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "SET DEFINE OFF;");
    int n = 1;
    while (std::getline(in, line)) {
        ++n;
        if (line.rfind("-- ", 0) == 0) continue;
        bool known = line.rfind("INSERT INTO ", 0) == 0 || line.rfind("CREATE TABLE ", 0) == 0 ||
                     line == "COMMIT;" || line.rfind("ALTER SESSION SET ", 0) == 0;
        size_t singles = 0;
        size_t doubles = 0;
        bool in_text = false;
        for (char c : line) {
            singles += c == '\'';
            in_text = c == '\'' ? !in_text : in_text;
            doubles += c == '"' && !in_text;
        }
        bool terminated = !line.empty() && line.back() == ';';
        // The first bad line says enough.
        ASSERT_TRUE(known && terminated && singles % 2 == 0 && doubles % 2 == 0)
            << path << ":" << n << ": " << line.substr(0, 200);
    }
}

class SqlLoadCorpus : public testing::TestWithParam<const char*> {};

// One script of a synthetic dump of one reader in one dialect.
struct dialect_script {
    std::string kind;      // "classic" or "datapump"
    sql_settings settings;  // with the script's dialect
    std::string script;    // where the script is
    std::string db;        // a database of the test's own for it
    sql_conversion conv;
};

// Writes the dump of each reader from describe(kind), converts it whole with `base` in
// each of `dialects`, and hands each script that converted without error to `check`.
void for_each_reader_and_dialect(const std::function<std::string(const std::string&)>& describe,
                                 const std::vector<int>& dialects, const sql_settings& base,
                                 const std::function<void(const dialect_script&)>& check)
{
    temp_folder dir;
    int i = 0;
    for (const std::string kind : {"classic", "datapump"}) {
        const std::string dump = dir.file(kind + ".dmp");
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, describe(kind), &error), RTN_OK) << error;
        for (int dialect : dialects) {
            SCOPED_TRACE(kind + " dialect " + std::to_string(dialect));
            dialect_script run{kind, base, dir.file("script" + std::to_string(i) + ".sql"),
                               database_name(test_name()) + "_" + std::to_string(i), {}};
            ++i;
            run.settings.dialect = dialect;
            run.conv = convert_to_sql(dump, "", "", run.settings, run.script);
            ASSERT_EQ(run.conv.rc, RTN_OK) << run.conv.message;
            check(run);
        }
    }
}

const std::vector<int> EVERY_DIALECT = {SQL_POSTGRESQL, SQL_MYSQL, SQL_ORACLE};

}  // namespace

// Every Data Pump dump of the corpus and classic dumps of five versions and export
// character sets: ALL=Y DDL=Y LOB=INLINE scripts create their tables and load in one go
// on fresh databases, and every value, LOBs included, comes back as the dump decoded it.
TEST_P(SqlLoadCorpus, ScriptsCreateTheirTablesAndLoadInOneGo)
{
    const std::string file = GetParam();
    QL_SKIP_WITHOUT_CORPUS(file);
    const std::string dump = std::string(QL_CORPUS_DIR) + "/" + file;
    std::vector<listed_table> listing = list_tables(dump);
    temp_folder dir;
    for (int dialect : {SQL_POSTGRESQL, SQL_MYSQL, SQL_ORACLE}) {
        SCOPED_TRACE(dialect);
        sql_settings s{dialect, CS_UTF8, 0, true, true, true, true};
        std::string script = dir.file("all" + std::to_string(dialect) + ".sql");
        sql_conversion conv = convert_to_sql(dump, "", "", s, script);
        // A dump Oracle never finished fails the run, yet the tables before the cut still load.
        ASSERT_EQ(conv.rc, corpus_cut_by_export(file) ? RTN_READ : RTN_OK) << conv.message;
        ASSERT_FALSE(conv.tables.empty());
        // A cut dump's listing fails as the run does, so it gives no counts to compare.
        for (const captured_table& t : conv.tables) {
            if (corpus_cut_by_export(file)) break;
            uint64_t listed = 0;
            for (const listed_table& l : listing) listed += l.name == t.name ? l.rows : 0;
            EXPECT_EQ(t.rows.size(), listed) << t.name;
        }
        if (dialect == SQL_ORACLE) {
            expect_oracle_script_well_formed(script);
        } else {
            expect_loaded(s, conv.tables, {script}, database_name("corpus_" + file) + "_" + std::to_string(dialect));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, SqlLoadCorpus,
    testing::Values("ShreyanshPrasa-Ride__EXPDAT.DMP", "dy3001-library_management_sys__EXPDAT.DMP",
                    "NadirMammadali-Library-desktop-app__EXPDAT.DMP",
                    "Shri1909003-University-admin-sql-p__YOUR_SCHEMA.DMP", "kenluzuriaga0-GestorTareas__TEST.DMP",
                    "andrei-viorin-Relational-Databases-P__project.dmp", "OracleDataMana-ConvergedDatabase__HR.DMP",
                    "zhaoyutiandc-rds__test.dmp", "leanzungri-oracleascontainer__IT.dmp",
                    "uohravi-cdbs__EXPDAT.DMP", "rdmaorg-GDMA__expdat.dmp", "Kinoamakuma-NewRepo1__EXPDAT.DMP",
                    "javierzc05-proyecto__hr.dmp", "dongkoo81-test__exp_demo.dmp"),
    [](const testing::TestParamInfo<const char*>& param) {
        std::string name;
        for (const char* p = param.param; *p != '\0' && *p != '.'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

// DDL=Y LOB=INLINE: LOB values of both readers load into both servers and come back as
// the dump holds them; the Oracle script stays well formed, a BLOB too long for HEXTORAW
// standing as an empty BLOB with a comment.
TEST(SqlLoad, LobValuesLoadInline)
{
    const sql_settings s{SQL_POSTGRESQL, CS_UTF8, 0, true, true, true, true};
    for_each_reader_and_dialect([](const std::string& kind) { return lob_description(kind.c_str()); }, EVERY_DIALECT, s,
                                [](const dialect_script& run) {
        const sql_conversion& conv = run.conv;
        ASSERT_EQ(conv.tables.size(), 4u);
        for (const captured_table& t : conv.tables) ASSERT_EQ(t.rows.size(), 5u) << t.name;
        // The loads compare with what the reader gave: the national text must be the
        // text the dump was written with.
        const captured_table& national = conv.tables[2];
        ASSERT_EQ(national.name, "T_NOTE_N");
        ASSERT_EQ(national.columns[1].type, COL_NCLOB);
        const char* const expected[] = {NCLOB_TEXTS[0], NCLOB_TEXTS[1], nullptr};
        for (size_t r = 0; r < 3; ++r) {
            const captured_value& v = national.rows[r][1];
            EXPECT_EQ(v.type, expected[r] != nullptr ? VAL_CLOB : VAL_NULL) << r;
            EXPECT_EQ(v.text, expected[r] != nullptr ? expected[r] : "") << r;
        }
        EXPECT_EQ(national.rows[3][1].text, long_national_text());
        if (run.settings.dialect == SQL_ORACLE) {
            expect_oracle_script_well_formed(run.script);
            const std::string text = file_text(run.script);
            EXPECT_NE(text.find("EMPTY_BLOB() /* BLOB value of 3072 bytes left out"), std::string::npos);
            EXPECT_NE(text.find("VALUES (1,TO_CLOB('it''s \"quoted\" back\\\\slash'));"), std::string::npos);
        } else {
            expect_loaded(run.settings, conv.tables, {run.script}, run.db);
        }
    });
}

// Two owners' tables of one name in one DDL=Y script: the later one is created and
// filled as OWNER_NAME, said in a comment, and both load side by side; a table that has
// that name already keeps it, and the later one steps aside once more.
TEST(SqlLoad, SameNamedTablesOfTwoOwnersLoadSideBySide)
{
    auto describe = [](const std::string& kind) {
        return "dump " + kind + R"(
mode full
charset AL32UTF8
table HR.HR_EMP
column N NUMBER(4)
row 7
table SCOTT.EMP
column ID NUMBER(4)
row 1
table HR.EMP
column NAME VARCHAR2(10)
row x
)";
    };
    const sql_settings s{SQL_POSTGRESQL, CS_UTF8, 0, true, true, true};
    for_each_reader_and_dialect(describe, EVERY_DIALECT, s, [](const dialect_script& run) {
        const int dialect = run.settings.dialect;
        const std::string text = file_text(run.script);
        EXPECT_NE(text.find("-- HR.EMP is created as HR_EMP_2: another owner's table of this script has its name\n"
                            "CREATE TABLE HR_EMP_2 ("),
                  std::string::npos)
            << text;
        if (dialect == SQL_ORACLE) {
            expect_oracle_script_well_formed(run.script);
            return;
        }
        ASSERT_EQ(server_fresh_database(dialect, run.db), "");
        ASSERT_EQ(server_load(dialect, run.db, run.script, -1), "");
        const std::pair<const char*, const char*> tables[] = {
            {"SELECT N FROM HR_EMP", "7"}, {"SELECT ID FROM EMP", "1"}, {"SELECT NAME FROM HR_EMP_2", "x"}};
        for (const auto& [query, value] : tables) {
            std::string error;
            auto rows = server_rows(dialect, run.db, query, &error);
            ASSERT_EQ(error, "") << query;
            EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{value}})) << query;
        }
    });
    // Without DDL=Y the script creates nothing: names stay as the dump has them.
    temp_folder dir;
    std::string error;
    ASSERT_EQ(fixture_write_dump(dir.file("classic.dmp"), describe("classic"), &error), RTN_OK) << error;
    sql_conversion conv = convert_to_sql(dir.file("classic.dmp"), "", "", {SQL_POSTGRESQL, CS_UTF8, 0, true, false, true},
                                         dir.file("plain.sql"));
    ASSERT_EQ(conv.rc, RTN_OK) << conv.message;
    const std::string text = file_text(dir.file("plain.sql"));
    EXPECT_NE(text.find("INSERT INTO EMP (NAME) VALUES (E'x');"), std::string::npos) << text;
}

// Columns the dump declares NOT NULL, with or without a constraint name, are created NOT
// NULL by DDL=Y scripts of both readers, in every dialect, and the others stay nullable:
// the servers say so after the rows loaded.
TEST(SqlLoad, NotNullColumnsAreCreatedNotNull)
{
    auto describe = [](const std::string& kind) {
        return "dump " + kind + R"(
charset AL32UTF8
table APP.PEOPLE
column ID NUMBER(4) NOT NULL ENABLE
column NAME VARCHAR2(20) CONSTRAINT "PEOPLE_NAME_NN" NOT NULL ENABLE
column NOTE VARCHAR2(20)
row 1 | a | NULL
row 2 | b | x
)";
    };
    const sql_settings s{SQL_POSTGRESQL, CS_UTF8, 0, true, true, true};
    for_each_reader_and_dialect(describe, EVERY_DIALECT, s, [](const dialect_script& run) {
        const int dialect = run.settings.dialect;
        if (dialect == SQL_ORACLE) {
            expect_oracle_script_well_formed(run.script);
            const std::string text = file_text(run.script);
            EXPECT_NE(text.find("CREATE TABLE PEOPLE (ID NUMBER(4) NOT NULL,NAME VARCHAR2(20 CHAR) NOT NULL,"
                                "NOTE VARCHAR2(20 CHAR));"),
                      std::string::npos)
                << text;
            return;
        }
        expect_loaded(run.settings, run.conv.tables, {run.script}, run.db);
        const std::string query =
            dialect == SQL_POSTGRESQL
                ? "SELECT is_nullable FROM information_schema.columns WHERE table_name = 'people' "
                  "ORDER BY ordinal_position"
                : "SELECT IS_NULLABLE FROM information_schema.columns WHERE table_schema = DATABASE() "
                  "AND table_name = 'PEOPLE' ORDER BY ordinal_position";
        std::string error;
        auto rows = server_rows(dialect, run.db, query, &error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"NO"}, {"NO"}, {"YES"}}));
    });
}

// DDL=Y LOB=INLINE: LONG RAW values of both readers load into both servers as the dump
// holds them: in a classic dump short ones in the row, long ones in the LONG form behind
// the row's other values, an empty one and NULL; in a Data Pump dump in chunks behind
// the row, one of several chunks among them. The Oracle script writes HEXTORAW within
// its 2000 bytes and NULL with a comment beyond.
TEST(SqlLoad, LongRawValuesLoadInline)
{
    const std::string all_bytes = hex_upper(every_byte());
    std::string in_row;  // 3072 bytes, over what HEXTORAW takes
    for (int i = 0; i < 12; ++i) in_row += all_bytes;
    std::string long_form;  // 71680 bytes: only the LONG form holds them in a classic row
    for (int i = 0; i < 280; ++i) long_form += all_bytes;
    auto describe = [&](const std::string& kind) {
        const bool classic = kind == "classic";
        // The LONG form and an empty value (Oracle keeps it as NULL) are a classic row's.
        const std::string long_mark = classic ? "long:" : "";
        return "dump " + kind + "\ncharset AL32UTF8\ntable APP.PICTURES\ncolumn ID NUMBER(4)\n"
               "column NAME VARCHAR2(10)\ncolumn DATA LONG RAW\n"
               "row 1 | a | 00FF10\nrow 2 | b | " + all_bytes + "\nrow 3 | c | " + in_row +
               "\nrow 4 | d | " + long_mark + long_form + "\nrow 5 | e | " + long_mark +
               "0A0B\nrow 6 | f | " + (classic ? "long:hex:" : "NULL") + "\nrow 7 | g | NULL\nrow 8 | NULL | 7F\n";
    };
    const sql_settings s{SQL_POSTGRESQL, CS_UTF8, 0, true, true, true, true};
    for_each_reader_and_dialect(describe, EVERY_DIALECT, s, [&](const dialect_script& run) {
        const bool classic = run.kind == "classic";
        const sql_conversion& conv = run.conv;
        ASSERT_EQ(conv.tables.size(), 1u);
        ASSERT_EQ(conv.tables[0].rows.size(), 8u);
        // The loaded values are compared with what the sink was given: that must be the
        // dump's bytes, NULL alone standing apart.
        const std::vector<std::string> stored = {"00FF10", all_bytes, in_row, long_form, "0A0B",
                                                 classic ? "" : "NULL", "NULL", "7F"};
        for (size_t r = 0; r < stored.size(); ++r) {
            const captured_value& v = conv.tables[0].rows[r][2];
            EXPECT_EQ(v.type, stored[r] == "NULL" ? VAL_NULL : VAL_BLOB) << r;
            if (stored[r] != "NULL") {
                EXPECT_EQ(hex_upper(v.text), stored[r]) << r;
            }
            EXPECT_EQ(conv.tables[0].rows[r][0].text, std::to_string(r + 1)) << r;
        }
        if (run.settings.dialect == SQL_ORACLE) {
            expect_oracle_script_well_formed(run.script);
            const std::string text = file_text(run.script);
            EXPECT_NE(text.find("VALUES (1,'a',HEXTORAW('00FF10'));"), std::string::npos);
            EXPECT_NE(text.find("VALUES (3,'c',NULL /* LONG RAW value of 3072 bytes left out"), std::string::npos);
            if (classic) {
                EXPECT_NE(text.find("VALUES (6,'f',NULL);"), std::string::npos);
            }
        } else {
            expect_loaded(run.settings, conv.tables, {run.script}, run.db);
        }
    });
}

namespace {

// The names a script gives in its comments: whole name -> written name, from lines
// "-- <whole> is created as <written>: ..." and "-- column <whole> is written as <written>: ...".
std::map<std::string, std::string> names_in_comments(const std::string& script)
{
    std::map<std::string, std::string> names;
    std::ifstream in(script, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        for (const char* link : {" is created as ", " is written as "}) {
            const size_t at = line.find(link);
            const size_t end = line.find(": ", at == std::string::npos ? 0 : at);
            if (line.rfind("-- ", 0) != 0 || at == std::string::npos || end == std::string::npos) continue;
            std::string whole = line.substr(3, at - 3);
            if (whole.rfind("column ", 0) == 0) whole.erase(0, 7);
            names[whole] = line.substr(at + std::strlen(link), end - at - std::strlen(link));
        }
    }
    return names;
}

}  // namespace

// Two tables whose 100-byte names share their first 63 bytes, each with two such
// columns and a Japanese name of 90 UTF-8 bytes (30 characters): PostgreSQL would cut
// them into one name and MariaDB refuse them, so a DDL=Y script writes them shortened
// and apart, says so in comments, and loads in one go with every value in its place.
TEST(SqlLoad, LongNamesSharingTheirStartLoadApart)
{
    const std::string start(63, 'N');
    auto name_of = [&](const std::string& end) { return start + end + std::string(100 - 63 - end.size(), 'X'); };
    std::string japanese;
    for (int i = 0; i < 30; ++i) japanese += "名";
    const std::vector<std::string> tables = {name_of("_FIRST"), name_of("_SECOND")};
    const std::vector<std::string> columns = {name_of("_ONE"), name_of("_TWO"), japanese};
    auto describe = [&](const std::string& kind) {
        std::string description = "dump " + kind + "\ncharset AL32UTF8\n";
        for (size_t t = 0; t < tables.size(); ++t) {
            description += "table APP." + tables[t] + "\ncolumn " + columns[0] + " NUMBER(4)\ncolumn " + columns[1] +
                           " VARCHAR2(10)\ncolumn " + columns[2] + " VARCHAR2(10)\nrow " + std::to_string(t + 1) +
                           " | v" + std::to_string(t + 1) + " | 日本\n";
        }
        return description;
    };
    const sql_settings s{SQL_POSTGRESQL, CS_UTF8, 0, true, true, true};
    for_each_reader_and_dialect(describe, {SQL_POSTGRESQL, SQL_MYSQL}, s, [&](const dialect_script& run) {
        const int dialect = run.settings.dialect;
        ASSERT_EQ(server_fresh_database(dialect, run.db), "");
        ASSERT_EQ(server_load(dialect, run.db, run.script, -1), "");
        const std::map<std::string, std::string> names = names_in_comments(run.script);
        // PostgreSQL takes the Japanese name (30 characters) whole, not MySQL.
        EXPECT_EQ(names.size(), dialect == SQL_POSTGRESQL ? 5u : 4u);
        auto written = [&](const std::string& whole) {
            auto found = names.find(whole);
            return found != names.end() ? found->second : sql_quote_name(dialect, CS_UTF8, whole);
        };
        for (size_t t = 0; t < tables.size(); ++t) {
            const std::string table = written("APP." + tables[t]);
            const std::string query = "SELECT " + written(columns[0]) + "," + written(columns[1]) + "," +
                                      written(columns[2]) + " FROM " + table;
            std::string error;
            auto rows = server_rows(dialect, run.db, query, &error);
            ASSERT_EQ(error, "") << query;
            const std::string n = std::to_string(t + 1);
            EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{n, "v" + n, "日本"}})) << query;
        }
    });
}
