// Which tables an ALL=Y SQL script holds: OWNER= narrows it to one owner, and a Data
// Pump job's master table stays out unless it is named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "sql_capture.h"
#include "tests/support/corpus_available.h"
#include "tools/fixture/fixture_file.h"

namespace {

// A directory of its own for each test, deleted with all its contents when the object goes out of
// scope. mkdtemp overwrites the six X's of the template in place, so it needs the writable buffer
// of tmpl, and path is taken only after that has succeeded.
struct temp_folder {
    std::filesystem::path path;
    temp_folder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ql_sql_select_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
        path = tmpl;
    }
    ~temp_folder()
    {
        // With an error_code, remove_all reports a failure without throwing; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// HR's two tables lie on either side of SALES.ORDERS, so narrowing to HR has to pass over a table
// and still pick up the next one.
const char TWO_OWNERS[] = R"(table HR.JOBS
column ID NUMBER
row 1
table SALES.ORDERS
column ID NUMBER
row 2
table HR.PLACES
column ID NUMBER
row 3
)";

// A set, so the checks depend neither on the order of the tables nor on a name turning up twice.
std::set<std::string> converted(const sql_conversion& conv)
{
    std::set<std::string> names;
    for (const captured_table& t : conv.tables) names.insert(t.name);
    return names;
}

}  // namespace

TEST(SqlSelection, OwnerNarrowsAllToThatOwnersTables)
{
    temp_folder dir;
    for (const char* flavour : {"classic", "datapump"}) {
        SCOPED_TRACE(flavour);
        std::string dump = dir.file(std::string(flavour) + ".dmp");
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, std::string("dump ") + flavour + "\n" + TWO_OWNERS, &error), RTN_OK) << error;
        sql_settings s{SQL_POSTGRESQL, CS_UTF8, 0, true, true, true};
        struct {
            const char* owner;
            std::set<std::string> tables;
        } cases[] = {
            {"", {"JOBS", "ORDERS", "PLACES"}},
            {"HR", {"JOBS", "PLACES"}},
            {"sales", {"ORDERS"}},
            {"NOBODY", {}},
        };
        for (const auto& c : cases) {
            sql_conversion conv = convert_to_sql(dump, c.owner, "", s, dir.file("out.sql"));
            // "sales" has to find SALES, so the owner matches whatever its case, and an unknown
            // owner gives no tables at all.
            EXPECT_EQ(converted(conv), c.tables) << c.owner;
        }
    }
}

TEST(SqlSelection, MasterTableStaysOutOfAllUnlessNamed)
{
    const char* file = "ShreyanshPrasa-Ride__EXPDAT.DMP";
    QL_SKIP_WITHOUT_CORPUS(file);
    const std::string dump = std::string(QL_CORPUS_DIR) + "/" + file;
    temp_folder dir;
    sql_settings all{SQL_MYSQL, CS_UTF8, 0, true, true, true};
    EXPECT_EQ(converted(convert_to_sql(dump, "", "", all, dir.file("all.sql"))),
              (std::set<std::string>{"CUSTOMER", "DETAIL"}));
    sql_settings one{SQL_MYSQL, CS_UTF8, 0, true, true, false};
    sql_conversion named = convert_to_sql(dump, "SKY", "SYS_EXPORT_SCHEMA_01", one, dir.file("one.sql"));
    EXPECT_EQ(converted(named), std::set<std::string>{"SYS_EXPORT_SCHEMA_01"});
    // ASSERT, because the next line indexes tables[0], which an empty result does not have.
    ASSERT_EQ(named.tables.size(), 1u);
    EXPECT_EQ(named.tables[0].rows.size(), 1058u);
}
