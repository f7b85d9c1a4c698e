// Scripts of dumps from Western, Cyrillic, Greek, Hebrew, Arabic, Thai, Korean and Chinese
// databases loaded into real PostgreSQL and MariaDB servers: every text comes back as the
// UTF-8 the dump decodes to, second bytes 0x5C and 0x22 of Big5 and GBK included.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "sql_capture.h"
#include "sql_client.h"
#include "sql_target.h"
#include "tests/support/corpus_available.h"
#include "tests/values/charset_families.h"
#include "tools/fixture/fixture_file.h"
#include "values/charset_convert.h"

namespace {

struct load_folder {
    std::filesystem::path path;
    load_folder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ql_sql_charset_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
        path = tmpl;
    }
    ~load_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Converts every table of the dump into one UTF-8 script per dialect that creates its
// tables, loads it into a fresh database and compares every row of every table.
void expect_whole_dump_loaded(const std::string& dump, const std::string& db, int expected_rc = RTN_OK)
{
    load_folder dir;
    for (int dialect : {SQL_POSTGRESQL, SQL_MYSQL}) {
        SCOPED_TRACE(dialect == SQL_POSTGRESQL ? "postgresql" : "mysql");
        const sql_settings s{dialect, CS_UTF8, 0, true, true, true};
        const std::string script = dir.file("all" + std::to_string(dialect) + ".sql");
        const sql_conversion conv = convert_to_sql(dump, "", "", s, script);
        ASSERT_EQ(conv.rc, expected_rc) << conv.message;
        ASSERT_FALSE(conv.tables.empty());
        const std::string name = db + "_" + std::to_string(dialect);
        ASSERT_EQ(server_fresh_database(dialect, name), "");
        ASSERT_EQ(server_load(dialect, name, script, -1), "");
        for (const captured_table& t : conv.tables) {
            std::string error;
            auto rows = server_rows(dialect, name, target_query(dialect, t), &error);
            ASSERT_EQ(error, "") << t.name_utf8;
            EXPECT_EQ(target_loaded(t, rows), target_expected(s, t)) << t.name_utf8;
        }
    }
}

// Real exports of such databases: Korean (code page 949 exports of UTF-8 databases),
// Simplified Chinese (GBK), Western (code page 1252, ISO 8859-1), Hebrew and Arabic
// (ISO 8859-8, -6). Dumps holding two owners' tables of one name wait for scripts that
// keep such tables apart.
class SqlLoadCharsetCorpus : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SqlLoadCharsetCorpus, TextComesBackAsDecoded)
{
    const std::string file = GetParam();
    QL_SKIP_WITHOUT_CORPUS(file);
    expect_whole_dump_loaded(std::string(QL_CORPUS_DIR) + "/" + file, database_name("charset_" + file));
}

INSTANTIATE_TEST_SUITE_P(Dumps, SqlLoadCharsetCorpus,
                         testing::Values("freetic-oracle__EXPDAT.DMP", "alstndhffla-Project__project.dmp",
                                         "JabinGuo-CAD_Printer__EXPDAT.DMP",
                                         "yunjianfei-Logistics-Management-S__DB.dmp",
                                         "jigneshjoshi-a-material-by-jjsir__emp.dmp",
                                         "na389-LibraryManagement__EXPDAT.DMP", "ernandavid-DBproject__DB.dmp",
                                         "cat2700-oracle_Connect__EXPDAT.DMP"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name;
                             for (const char* p = param.param; *p != '\0' && *p != '.'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// A synthetic dump per family, classic and Data Pump, with the characters that break
// naive code (Big5 and GBK second bytes 0x5C, quotes beside double-byte characters, the
// euro sign of code page 1252, Cyrillic and Greek): table and column names in the set
// too. The values come back as the family's text.
TEST(SqlLoadCharsets, EveryFamilyComesBackWhole)
{
    load_folder dir;
    for (const charset_family& f : CHARSET_FAMILIES) {
        for (const char* flavour : {"classic", "datapump"}) {
            SCOPED_TRACE(std::string(f.oracle_name) + " " + flavour);
            const std::string dump = dir.file(std::string(f.label) + "_" + flavour + ".dmp");
            std::string error;
            ASSERT_EQ(fixture_write_dump(dump, family_description(f, flavour), &error), RTN_OK) << error;
            expect_whole_dump_loaded(dump, database_name(std::string("family_") + f.label + "_" + flavour));
            // What the dump decodes to is the family's text itself.
            const sql_conversion conv =
                convert_to_sql(dump, "SCOTT", "T", {SQL_POSTGRESQL, CS_UTF8}, dir.file("check.sql"));
            ASSERT_EQ(conv.rc, RTN_OK) << conv.message;
            ASSERT_EQ(conv.tables.size(), 1u);
            ASSERT_EQ(conv.tables[0].rows.size(), 1u);
            std::string text = conv.tables[0].rows[0][1].text;
            qln_convert_charset(conv.tables[0].columns[1].charset_id, CS_UTF8, text);
            EXPECT_EQ(text, f.text);
        }
    }
}
