// Names up to Oracle's own limit of 128 bytes (since release 12.2) in both kinds of dump:
// listed, selected, written to files named after them and into SQL whole. A name over the
// limit is damage: that table is passed over with a message and the run ends 255, while
// the other tables still come out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace fs = std::filesystem;

namespace {

// Writes small dumps with fixture_write_dump, runs quilcli on them and compares listings, CSV and
// SQL with expected text. The first test takes names of 128, 100 and 5 bytes through a listing,
// selection by table, one file per table and a single SQL script. The second puts a name of 129
// bytes on either the table or its first column and expects the damage to stay with that table.
// Both cover classic and Data Pump dumps, with a temp_folder() call for each round.
const std::string OWNER128(128, 'O');
const std::string TABLE128(128, 'T');
const std::string TABLE100(100, 'H');
const std::string COLUMN128(128, 'C');

// Builds the first test's dump and returns its path. The rows differ per table (1 and 2, then 7,
// then 9), so a row that lands in the wrong output shows up.
std::string long_names_dump(const std::string& dir, const std::string& kind)
{
    const std::string path = dir + "/" + kind + ".dmp";
    std::string error;
    const std::string description = "dump " + kind + "\ntable " + OWNER128 + "." + TABLE128 + "\ncolumn " + COLUMN128 +
                                    " NUMBER\ncolumn B VARCHAR2(10)\nrow 1 | a\nrow 2 | b\ntable SCOTT." + TABLE100 +
                                    "\ncolumn ID NUMBER\nrow 7\ntable SCOTT.SHORT\ncolumn ID NUMBER\nrow 9\n";
    // EXPECT, not ASSERT: ASSERT returns without a value, which does not compile in a function
    // returning a string. After a failed write the caller still goes on with the path.
    EXPECT_EQ(fixture_write_dump(path, description, &error), 0) << error;
    return path;
}

program_run quilcli(const std::vector<std::string>& args) { return run_program("quilcli", args, "C.UTF-8"); }

TEST(NameLimit, NamesOfOraclesLimitWorkEverywhere)
{
    for (const std::string kind : {"classic", "datapump"}) {
        SCOPED_TRACE(kind);
        const std::string dir = temp_folder();
        const std::string dump = long_names_dump(dir, kind);

        program_run list = quilcli({"FILE=" + dump, "LIST=Y"});
        EXPECT_EQ(list.status, 0) << list.err;
        // The line break directly after the count matters: a damaged table has " (damaged)" there,
        // so this also checks that the table is not marked so.
        EXPECT_NE(list.out.find("Owner=" + OWNER128 + " Table=" + TABLE128 + " Rows=2\n"), std::string::npos)
            << list.out;
        EXPECT_NE(list.out.find("    " + COLUMN128 + " NUMBER"), std::string::npos);
        EXPECT_NE(list.out.find("Table=" + TABLE100 + " Rows=1\n"), std::string::npos);
        // A Data Pump dump also holds its job's master table.
        EXPECT_NE(list.out.find(kind == "classic" ? "Extractable tables=3" : "Extractable tables=4"), std::string::npos);

        // The second form is 257 bytes long (128 + 1 + 128), so the option has to take more than
        // one name's limit.
        for (const std::string& selected : {TABLE128, OWNER128 + "." + TABLE128}) {
            program_run one = quilcli({"FILE=" + dump, "TABLE=" + selected});
            EXPECT_EQ(one.status, 0) << one.err;
            EXPECT_EQ(one.out, COLUMN128 + ",B\n\"1\",\"a\"\n\"2\",\"b\"\n");
        }

        const std::string files = dir + "/files";
        fs::create_directory(files);
        program_run all = quilcli({"FILE=" + dump, "ALL=Y", "OUT_FILE=" + files});
        EXPECT_EQ(all.status, 0) << all.err;
        // Files end their lines with CR LF, while the same table on standard output above ends
        // them with LF.
        EXPECT_EQ(read_file(files + "/" + TABLE128 + ".csv"), COLUMN128 + ",B\r\n\"1\",\"a\"\r\n\"2\",\"b\"\r\n");
        EXPECT_EQ(read_file(files + "/" + TABLE100 + ".csv"), "ID\r\n\"7\"\r\n");
        EXPECT_EQ(read_file(files + "/SHORT.csv"), "ID\r\n\"9\"\r\n");

        // OUT_FILE names a file here rather than a folder, so the statements of several tables are
        // looked for in this one script.
        const std::string script = dir + "/all.sql";
        program_run sql = quilcli({"FILE=" + dump, "ALL=Y", "DDL=Y", "OUT_FORMAT=ORACLE", "OUT_FILE=" + script});
        EXPECT_EQ(sql.status, 0) << sql.err;
        const std::string text = read_file(script);
        EXPECT_NE(text.find("CREATE TABLE " + TABLE128 + " ("), std::string::npos) << text;
        EXPECT_NE(text.find("INSERT INTO " + TABLE128 + " (" + COLUMN128 + ",B) VALUES (1,'a');"), std::string::npos);
        EXPECT_NE(text.find("INSERT INTO " + TABLE100 + " (ID) VALUES (7);"), std::string::npos);
    }
}

TEST(NameLimit, NameOverTheLimitIsReportedAndTheOtherTablesStillCome)
{
    const std::string over(129, 'X');
    const std::string cut(128, 'X');
    struct over_case {
        std::string kind;
        std::string table;   // the CREATE TABLE's name
        std::string column;  // its first column's name
    } cases[] = {
        {"classic", over, "ID"},
        {"classic", "WIDE", over},
        {"datapump", over, "ID"},
        {"datapump", "WIDE", over},
    };
    for (const over_case& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.table.size()) + "/" + std::to_string(c.column.size()));
        const std::string dir = temp_folder();
        const std::string dump = dir + "/over.dmp";
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump,
                                     "dump " + c.kind + "\ntable SCOTT." + c.table + "\ncolumn " + c.column +
                                         " NUMBER\nrow 7\nrow 8\ntable SCOTT.GOOD\ncolumn ID NUMBER\nrow 9\n",
                                     &error),
                  0)
            << error;
        // With 129 bytes in the table name the output shows its first 128; with the long name on
        // the column the table is still shown as WIDE.
        const std::string shown = c.table.size() > 128 ? cut : c.table;

        program_run all = quilcli({"FILE=" + dump, "ALL=Y", "OUT_FILE=" + dir});
        EXPECT_EQ(all.status, 255);
        EXPECT_NE(all.err.find("could not be read to the end. (1) tables: (SCOTT." + shown + ")"), std::string::npos)
            << all.err;
        EXPECT_EQ(read_file(dir + "/GOOD.csv"), "ID\r\n\"9\"\r\n");
        EXPECT_FALSE(fs::exists(dir + "/" + shown + ".csv"));

        program_run list = quilcli({"FILE=" + dump, "LIST=Y"});
        EXPECT_EQ(list.status, 255);
        // The description gives this table two rows (7 and 8), but as a damaged table it is listed
        // with 0.
        EXPECT_NE(list.out.find("Table=" + shown + " Rows=0 (damaged)\n"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find("Table=GOOD Rows=1\n"), std::string::npos);
    }
}

}  // namespace
