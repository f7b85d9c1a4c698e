// quilcli's output file: made when there is something to write, refused at once when it
// cannot be made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run_program.h"
#include "core/codes.h"
#include "tools/fixture/fixture_file.h"

namespace {

std::string sample(const char* name) { return std::string(QL_SOURCE_DIR) + "/samples/" + name; }

// Two tables with rows around one without any, in either kind of dump.
std::string dump_with_empty_table(const std::string& kind)
{
    return "dump " + kind + "\n" + R"(charset AL32UTF8
table APP.FIRST
column ID NUMBER(4)
row 1

table APP.NOTHING
column ID NUMBER(4)
column NAME VARCHAR2(10)

table APP.LAST
column ID NUMBER(4)
row 2
row 3
)";
}

bool exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(QuilcliOutput, FilesAppearOnlyWhenThereIsSomethingToWrite)
{
    std::string dir = temp_folder();
    std::string csv = dir + "/out.csv";
    struct {
        std::vector<std::string> args;
        const char* before;  // the output file's content before the run; nullptr: no file
        int status;
        const char* after;  // the content after the run; nullptr: still no file
    } cases[] = {
        {{"TABLE=NOPE"}, nullptr, 255, nullptr},
        {{"TABLE=NOPE"}, "kept\n", 255, "kept\n"},
        {{"TABLE=DEPT", "HEADER=Y"}, "old\n", 0, "DEPTNO,DNAME,LOC\r\n"},
    };
    for (const auto& c : cases) {
        unlink(csv.c_str());
        if (c.before != nullptr) write_file(csv, c.before);
        std::vector<std::string> args{"FILE=" + sample("sample_classic.dmp"), "OUT_FILE=" + csv};
        args.insert(args.end(), c.args.begin(), c.args.end());
        program_run r = run_program("quilcli", args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
        struct stat st {};
        if (c.after == nullptr) {
            EXPECT_NE(stat(csv.c_str(), &st), 0) << c.args[0];
        } else {
            EXPECT_EQ(read_file(csv).substr(0, std::strlen(c.after)), c.after) << c.args[0];
        }
    }
    // A folder that cannot take the file is still refused before the dump is read.
    program_run r = run_program("quilcli", {"FILE=" + sample("sample_classic.dmp"), "OUT_FILE=" + dir + "/no/x.csv"},
                                "C");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "ERROR: cannot open the CSV file (\"" + dir + "/no/x.csv\")\n");
    std::system(("rm -rf " + dir).c_str());
}

TEST(QuilcliOutput, TableWithoutRowsKeepsItsHeaderAndItsFile)
{
    struct {
        std::vector<std::string> args;
        const char* file;      // the output to look at, in the test's folder
        const char* content;  // nullptr: no such file
    } cases[] = {
        {{"TABLE=NOTHING", "OUT_FILE=@/t.csv"}, "t.csv", "ID,NAME\r\n"},
        {{"TABLE=NOTHING", "OUT_FORMAT=TSV", "OUT_FILE=@/t.tsv"}, "t.tsv", "ID\tNAME\r\n"},
        {{"TABLE=NOTHING", "OUT_FILE=@/t.csv", "HEADER=N"}, "t.csv", nullptr},  // nothing to write
        {{"ALL=Y", "OUT_FILE=@"}, "NOTHING.csv", "ID,NAME\r\n"},
        {{"ALL=Y", "OUT_FILE=@", "HEADER=N"}, "NOTHING.csv", ""},  // made at the table's begin
        {{"ALL=Y", "OUT_FILE=@"}, "LAST.csv", "ID\r\n\"2\"\r\n\"3\"\r\n"},
        {{"ALL=Y", "OUT_FILE=@", "BOM=Y", "OUT_CHARSET=UTF8"}, "NOTHING.csv", "\xEF\xBB\xBFID,NAME\r\n"},
    };
    for (const char* kind : {"classic", "datapump"}) {
        for (const auto& c : cases) {
            std::string dir = temp_folder();
            std::string error;
            ASSERT_EQ(fixture_write_dump(dir + "/d.dmp", dump_with_empty_table(kind), &error), RTN_OK) << error;
            std::vector<std::string> args{"FILE=" + dir + "/d.dmp"};
            for (std::string a : c.args) {
                if (auto at = a.find('@'); at != std::string::npos) a.replace(at, 1, dir);
                args.push_back(a);
            }
            program_run r = run_program("quilcli", args);
            const std::string what = std::string(kind) + " " + c.args[0] + " " + c.args.back();
            EXPECT_EQ(r.status, 0) << what << r.err;
            std::string path = dir + "/" + c.file;
            if (c.content == nullptr) {
                EXPECT_FALSE(exists(path)) << what;
            } else {
                EXPECT_TRUE(exists(path)) << what;
                EXPECT_EQ(read_file(path), c.content) << what;
            }
            std::system(("rm -rf " + dir).c_str());
        }
    }
}

// A BLOB too long for HEXTORAW stands in an Oracle script as the empty LOB, a LONG RAW as
// NULL (it takes no LOB locator): the warning is true of both, in either language.
TEST(QuilcliOutput, LobValuesTooLongForALiteralAreSaidOnce)
{
    struct too_long_case {
        const char* columns;
        const char* left_out;
    };
    const too_long_case cases[] = {
        {"dump datapump\ntable APP.PICS\ncolumn ID NUMBER(4)\ncolumn DATA BLOB\n",
         "VALUES (1,EMPTY_BLOB() /* BLOB value of 3000 bytes left out"},
        {"dump classic\ntable APP.PICS\ncolumn ID NUMBER(4)\ncolumn DATA LONG RAW\n",
         "VALUES (1,NULL /* LONG RAW value of 3000 bytes left out"},
    };
    for (const too_long_case& c : cases) {
        SCOPED_TRACE(c.columns);
        std::string dir = temp_folder();
        std::string error;
        ASSERT_EQ(fixture_write_dump(dir + "/d.dmp", std::string(c.columns) + "row 1 | " + std::string(6000, 'A') +
                                                         "\nrow 2 | " + std::string(6000, 'B') + "\nrow 3 | 0A0B\n",
                                     &error),
                  RTN_OK)
            << error;
        const std::vector<std::string> args = {"FILE=" + dir + "/d.dmp", "OUT_FORMAT=ORACLE", "LOB=INLINE"};
        program_run r = run_program("quilcli", args, "C");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "WARNING: 2 LOB or LONG RAW values were too long for an SQL literal; they were written as NULL "
                         "with a comment (in Oracle a BLOB, CLOB or NCLOB as an empty LOB).\n");
        EXPECT_NE(r.out.find(c.left_out), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("VALUES (3,HEXTORAW('0A0B'));"), std::string::npos) << r.out;
        program_run ja = run_program("quilcli", args, "ja_JP.UTF-8");
        EXPECT_EQ(ja.err, "WARNING: SQLのリテラルに書けないLOB・LONG RAW値が2件あり、"
                          "NULL(OracleではBLOB・CLOB・NCLOBは空のLOB)とコメントで出力しました。\n");
        std::system(("rm -rf " + dir).c_str());
    }
}
