// Which tables and partitions a run reads, what it passes over, and the listing of a
// dump whose partitions are named by the job's master table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "pump_test_support.h"
#include "tools/fixture/datapump_rows.h"

namespace {

// A one-column table whose rows are the given texts.
pump_fixture_table table_of(const std::string& owner, const std::string& name, const std::vector<std::string>& rows,
                            bool partitioned = false)
{
    // The rows always end with a 0xFF byte, so a table made from no texts has row data of that one
    // byte.
    pump_fixture_table t;
    t.owner = owner;
    t.name = name;
    t.partitioned = partitioned;
    t.columns = {{"V", 1, 100, 0, 0}};
    for (const auto& r : rows) t.rows += pump_row(60, {pump_value(r)});
    t.rows += "\xFF";
    return t;
}

// Holds a dump on disk for the length of a test. `folder` must stay declared before `path`:
// members are initialised in that order, and `path` is built from `folder`.
struct dump_file {
    pump_temp_folder folder;
    std::string path;
    explicit dump_file(const std::vector<pump_fixture_table>& tables) : path(folder.file("f.dmp"))
    {
        write_file(path, pump_fixture_dump(tables));
    }
};

// The values the run wrote (header line left out), or the return code as text.
std::vector<std::string> values_written(const dump_file& d, pump_run& r)
{
    std::string out = d.folder.file("out.csv");
    // Several runs share one dump_file and so one out.csv. Removing the old file first keeps rows
    // of an earlier run from passing as the result of this one.
    std::filesystem::remove(out);
    r.dump_file(d.path);
    r.out_file(out);
    int rc = r.run();
    // A failure comes back as a one-element list such as "rc=1403", so a test can compare rows and
    // failures through the same expected vector.
    if (rc != RTN_OK) return {"rc=" + std::to_string(rc)};
    std::vector<std::string> lines = pump_lines(read_file(out));
    std::vector<std::string> values;
    for (size_t i = 1; i < lines.size(); ++i) values.push_back(lines[i]);
    return values;
}

// The order matters to the tests: A.T comes first and so gets the plain file name, and B.T shares
// its table name while B.U shares its owner.
std::vector<pump_fixture_table> three_owners()
{
    return {table_of("A", "T", {"a.t"}), table_of("B", "T", {"b.t"}), table_of("B", "U", {"b.u"})};
}

TEST(Selection, OwnerIsOptionalAndCaseDoesNotMatter)
{
    dump_file d(three_owners());
    struct named {
        std::string owner, name;
        std::vector<std::string> rows;
    };
    // An empty owner takes T from both owners, joined in dump order. C.T ends in 1403 although a
    // table T exists, since a given owner has to match as well.
    const named cases[] = {
        {"B", "T", {"\"b.t\""}},
        {"", "T", {"\"a.t\"", "\"b.t\""}},
        {"b", "u", {"\"b.u\""}},
        {"C", "T", {"rc=1403"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner + "." + c.name);
        // A new run for each case keeps the selection of one case out of the next.
        pump_run r;
        r.select_table(c.owner, c.name);
        EXPECT_EQ(values_written(d, r), c.rows);
    }
}

TEST(Selection, FirstTableComesWithAllItsPartitions)
{
    // Documents in a row with the same owner and name are the partitions of one table. Q stands
    // after them to show where the run stops.
    dump_file d({table_of("S", "P", {"p1"}, true), table_of("S", "P", {"p2a", "p2b"}, true),
                 table_of("S", "P", {"p3"}, true), table_of("S", "Q", {"q"})});
    // With nothing selected the run takes the first table, that is all three P documents, and
    // leaves Q out.
    pump_run first;
    EXPECT_EQ(values_written(d, first), (std::vector<std::string>{"\"p1\"", "\"p2a\"", "\"p2b\"", "\"p3\""}));
    pump_run second;
    second.select_table("", "P");
    // The number counts P's documents from 1, so 2 means the second one, with its two rows.
    second.select_partition("P", 2);
    EXPECT_EQ(values_written(d, second), (std::vector<std::string>{"\"p2a\"", "\"p2b\""}));
    pump_run missing;
    missing.select_table("", "P");
    // P has three partitions, so number 7 finds nothing. The run fails with 1403, and the message
    // must name the partition that was asked for.
    missing.select_partition("P", 7);
    EXPECT_EQ(values_written(d, missing), std::vector<std::string>{"rc=1403"});
    EXPECT_NE(missing.message.find("パーティション(\"7\")"), std::string::npos) << missing.message;
    // ALL=Y: every partition into the table's one file, and the tables after it too.
    pump_temp_folder out;
    pump_run all;
    all.all(out.path.string());
    all.dump_file(d.path);
    ASSERT_EQ(all.run(), RTN_OK) << all.message;
    // One header line and the four rows of the three partitions; a header repeated for each
    // partition would give more.
    EXPECT_EQ(pump_lines(read_file(out.file("P.csv"))).size(), 5u);
    EXPECT_EQ(pump_lines(read_file(out.file("Q.csv"))), (std::vector<std::string>{"V", "\"q\""}));
}

TEST(Selection, UnsupportedTableIsPassedOverAndTheNextConverted)
{
    // The rows are built before the second column is added, so each holds one value for two
    // columns. The text "never" must not reach an output file.
    pump_fixture_table odd = table_of("S", "ODD", {"never"});
    odd.columns.push_back({"X", 9, 10, 0, 0});
    dump_file d({odd, table_of("S", "NEXT", {"n"})});
    pump_run all;
    all.all(d.folder.path.string());
    all.dump_file(d.path);
    testing::internal::CaptureStderr();
    ASSERT_EQ(all.run(), RTN_OK) << all.message;
    std::string said = testing::internal::GetCapturedStderr();
    // The expected text is UTF-8 in this source, so output of a Shift-JIS console is converted
    // before the search.
    if (!console_is_utf8()) said = sjis_to_utf8(said);
    EXPECT_NE(said.find("TYPE_NUM=9) カラム名: (X) テーブル名: (ODD)"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(d.folder.file("ODD.csv")));
    EXPECT_EQ(pump_lines(read_file(d.folder.file("NEXT.csv"))), (std::vector<std::string>{"V", "\"n\""}));
    // A table passed over does not count as the first one: without a selection the run goes on to
    // NEXT and returns its row.
    pump_run first;
    EXPECT_EQ(values_written(d, first), std::vector<std::string>{"\"n\""});
}

// Table names come from the dump and become file names, so a separator, a parent folder name or
// control bytes must not steer where a file lands. In the last name the bytes 01, 1B and 7F each
// turn into an underscore while "[31m" stays, giving "C__[31m_.csv".
TEST(Selection, TableFileNamesStayInsideTheFolder)
{
    pump_temp_folder outer;
    std::filesystem::path inner = outer.path / "out";
    std::filesystem::create_directories(inner);
    dump_file d({table_of("S", "A/B", {"1"}), table_of("S", "..", {"2"}), table_of("S", "日本", {"3"}),
                 table_of("S", "C\x01\x1b[31m\x7f", {"4"})});
    pump_run r;
    r.all(inner.string());
    r.dump_file(d.path);
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(inner)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order. Sorting is by byte value, which puts the Japanese
    // name after the ASCII ones.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A_B.csv", "C__[31m_.csv", "_.csv", "日本.csv"}));
    // Only the folder "out" may stand here; a plain file would be one written outside the target
    // folder.
    for (const auto& e : std::filesystem::directory_iterator(outer.path)) EXPECT_TRUE(e.is_directory()) << e.path();
}

// The first T takes T.csv. The second T would collide with it and gets its owner in front, while U
// meets no collision and keeps the short name.
TEST(Selection, SameTableNameOfAnotherOwnerGetsItsOwnFile)
{
    dump_file d(three_owners());
    pump_temp_folder out;
    pump_run r;
    r.all(out.path.string());
    r.dump_file(d.path);
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    EXPECT_EQ(pump_lines(read_file(out.file("T.csv"))), (std::vector<std::string>{"V", "\"a.t\""}));
    EXPECT_EQ(pump_lines(read_file(out.file("B.T.csv"))), (std::vector<std::string>{"V", "\"b.t\""}));
    EXPECT_EQ(pump_lines(read_file(out.file("U.csv"))), (std::vector<std::string>{"V", "\"b.u\""}));
}

TEST(Selection, RowDataEndingOnABlockBoundaryKeepsTheNextTable)
{
    // The first table's last byte is the last byte of its block; the next document
    // starts the following block.
    pump_fixture_table first = table_of("S", "FIRST", {});
    // How far the document reaches into its last block; the row data is sized to fill the rest.
    size_t used = pump_fixture_document(first).size() % 4096;
    std::string row = pump_row(60, {pump_value("x")});
    // One byte is kept back for the closing 0xFF. With 1000 bytes used and rows of 10 bytes, 3095
    // / 10 gives 309 rows, 5 zero bytes of padding and the 0xFF: 1000 + 3090 + 5 + 1 = 4096.
    size_t rows = (4096 - used - 1) / row.size();
    first.rows.clear();
    for (size_t i = 0; i < rows; ++i) first.rows += row;
    first.rows += std::string(4096 - used - 1 - rows * row.size(), '\0');
    first.rows += "\xFF";
    // Guards the set-up: if the fixture's layout changed, the test could pass without ever
    // touching the boundary.
    ASSERT_EQ((used + first.rows.size()) % 4096, 0u);
    dump_file d({first, table_of("S", "SECOND", {"y"})});
    pump_run r;
    r.list();
    r.dump_file(d.path);
    // The listing is captured only to keep it out of the test output; the checks below read the
    // catalogue.
    testing::internal::CaptureStdout();
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.cat.entry_ct, 2);
    // The zero padding before the end byte must not be counted as rows.
    EXPECT_EQ(r.cat.entries[0].rows, rows);
    EXPECT_STREQ(r.cat.entries[1].name, "SECOND");
}

TEST(Selection, ListingNamesPartitionsFromTheMasterTable)
{
    pump_fixture_table master;
    master.owner = "SYSTEM";
    master.name = "SYS_EXPORT_SCHEMA_01";
    master.columns = pump_master_columns();
    // Out of process order on purpose; the two-row partitions tell apart by order.
    master.rows = pump_master_row("S", "P", "P_HIGH", "", 3, 2) + pump_master_row("S", "P", "P_LOW", "", 1, 1) +
                  pump_master_row("S", "P", "P_MID", "", 2, 2) + pump_master_row("S", "R", "R1", "R1_A", 4, 1) +
                  pump_master_row("S", "R", "R1", "R1_B", 5, 1) + "\xFF";
    // The master table comes last, after the partitions it names. Its process numbers 1 to 5
    // follow the order of the documents here, so number 1 (P_LOW) goes with the one-row document
    // "1".
    dump_file d({table_of("S", "P", {"1"}, true), table_of("S", "P", {"2", "3"}, true),
                 table_of("S", "P", {"4", "5"}, true), table_of("S", "R", {"r"}, true),
                 table_of("S", "R", {"s"}, true), master});
    pump_run r;
    r.list();
    r.dump_file(d.path);
    testing::internal::CaptureStdout();
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    std::string printed = console_is_utf8() ? testing::internal::GetCapturedStdout()
                                            : sjis_to_utf8(testing::internal::GetCapturedStdout());
    // A table's count is the sum over its parts: 1 + 2 + 2 = 5 for P, and 1 + 1 = 2 for R and its
    // partition R1.
    const char* expected[] = {
        "ユーザ=S テーブル=P 件数=5",
        "    パーティション=P_LOW (No.1) 件数=1",
        "    パーティション=P_MID (No.2) 件数=2",
        "    パーティション=P_HIGH (No.3) 件数=2",
        "ユーザ=S テーブル=R 件数=2",
        "    パーティション=R1 件数=2",
        "        サブパーティション=R1_A (No.1) 件数=1",
        "        サブパーティション=R1_B (No.2) 件数=1",
        "正常終了 抽出可能テーブル(パーティション/サブパーティション)数=9",
    };
    size_t at = 0;
    for (const char* line : expected) {
        // Each search starts where the previous line was found, so the order is checked while
        // other lines may stand between. The added line feed stops a count of 2 from matching 20.
        size_t found = printed.find(std::string(line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << printed;
        at = found;
    }
}

}  // namespace
