// Which tables and partitions a run converts, lists or reports as missing.
#include <gtest/gtest.h>

#include "classic_test_support.h"
#include "dump_builder.h"

namespace {

// Builds dumps in memory with dump_builder and checks which tables and partitions the driver picks
// from them. Selection converts one choice to a file and compares result code, message and rows;
// Listing compares the printed text and the catalogue in r.cat; AllTables checks the file names of
// a run that writes every table. The builder appends in call order, so a table needs its
// statements, then its data header, then its rows and end_table, with end_dump last.
const std::string ONE = "\xc1\x02";
// These are Oracle NUMBER bytes: an exponent byte, then the digit stored plus one, so 0x03 stands
// for 2.
const std::string TWO = "\xc1\x03";
const std::string THREE = "\xc1\x04";

// Table P with partitions P1 (rows 1, 2) and P2 (row 3), then table Q (row 2).
std::string partitioned_dump()
{
    dump_builder b;
    b.statement("TABLE \"P\"");
    b.statement("CREATE TABLE \"P\" (\"ID\" NUMBER) PARTITION BY RANGE (\"ID\") "
                "(PARTITION \"P1\" VALUES LESS THAN (3), PARTITION \"P2\" VALUES LESS THAN (9))");
    // Index p belongs to partition P(p + 1), and the values keep to the declared ranges: 1 and 2
    // lie below 3, and 3 lies below 9. Each partition gets its own INSERT, data header and
    // end_table.
    const std::vector<std::vector<std::string>> partitions = {{ONE, TWO}, {THREE}};
    for (size_t p = 0; p < partitions.size(); ++p) {
        b.statement("PARTITION \"P" + std::to_string(p + 1) + "\"");
        b.statement("INSERT INTO \"P\" (\"ID\") VALUES (:1)");
        b.data_header({{2, 22}});
        for (const std::string& v : partitions[p]) {
            b.value(v);
            b.end_row();
        }
        b.end_table();
    }
    b.table("Q", "\"ID\" NUMBER");
    b.data_header({{2, 22}});
    b.value(TWO);
    b.end_row();
    b.end_table();
    b.end_dump();
    return b.bytes;
}

struct selection_case {
    const char* what;
    const char* table;
    std::vector<std::string> partitions;
    int rc;
    const char* output;  // lines joined by "|"
    const char* message;
};

// A partition can be given by name or by its number counted from 1, so "1" picks P1 and its rows 1
// and 2. With no table named, the run stops after P and does not go on to Q. A missing table or
// partition gives RTN_NOTFOUND and a warning that repeats the name.
const selection_case SELECTION_CASES[] = {
    {"first table with all its partitions", "", {}, RTN_OK, "ID|\"1\"|\"2\"|\"3\"", ""},
    {"table by name", "Q", {}, RTN_OK, "ID|\"2\"", ""},
    {"table name without regard to case", "q", {}, RTN_OK, "ID|\"2\"", ""},
    {"partition by name", "P", {"P2"}, RTN_OK, "ID|\"3\"", ""},
    {"partitions by number", "P", {"1"}, RTN_OK, "ID|\"1\"|\"2\"", ""},
    {"missing table", "NONE", {}, RTN_NOTFOUND, "",
     "WARNING: 指定されたテーブル(\"NONE\")がダンプファイルから見つかりませんでした。"},
    {"missing partition", "P", {"P9"}, RTN_NOTFOUND, "",
     "WARNING: 指定されたテーブル(\"P\") (パーティション(\"P9\"))がダンプファイルから見つかりませんでした。"},
};

class Selection : public testing::TestWithParam<selection_case> {};

TEST_P(Selection, ConvertsTheChosenRows)
{
    const selection_case& c = GetParam();
    temp_folder folder;
    write_file(folder.file("p.dmp"), partitioned_dump());
    classic_run r;
    r.dump_file(folder.file("p.dmp"));
    r.out_file(folder.file("out.csv"));
    // An empty name means no selection call at all, which leaves the driver to take the first
    // table.
    if (c.table[0] != '\0') {
        r.select_table("", c.table);
    }
    if (!c.partitions.empty()) {
        r.select_partitions(c.table, c.partitions);
    }
    EXPECT_EQ(r.run(), c.rc) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(joined_lines(read_file(folder.file("out.csv"))), c.output) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Runs, Selection, testing::ValuesIn(SELECTION_CASES));

TEST(Listing, PartitionRowsAddUpIntoTheirTable)
{
    temp_folder folder;
    classic_run r;
    std::string listing;
    ASSERT_EQ(list_dump(r, folder, partitioned_dump(), &listing), RTN_OK) << r.message;
    // P's count of 3 is the sum of its partitions, 2 and 1. The total of 4 takes in P, P1, P2 and
    // Q.
    EXPECT_EQ(listing,
              "\nユーザ=SCOTT テーブル=P 件数=3\n"
              "    ID                                NUMBER\n"
              "    パーティション=P1 件数=2\n"
              "    パーティション=P2 件数=1\n"
              "\nユーザ=SCOTT テーブル=Q 件数=1\n"
              "    ID                                NUMBER\n"
              "\n正常終了 抽出可能テーブル(パーティション)数=4\n");
}

TEST(Listing, TablesPassedOverOrWithoutRowsStayRight)
{
    dump_builder b;
    b.table("EMPTY", "\"ID\" NUMBER");
    b.data_header({{2, 22}});
    b.end_table();  // no rows: the end word and its line feed at once
    b.table("REF", "\"ID\" NUMBER");
    // REF's column has type code 58 where the others have 2, and the table is passed over: it gets
    // no catalogue entry, while EMPTY keeps one with 0 rows. LAST starts straight after this
    // header, so its count of 1 shows that reading found its place again.
    b.data_header({{58, 22}});
    b.table("LAST", "\"ID\" NUMBER");
    b.data_header({{2, 22}});
    b.value(ONE);
    b.end_row();
    b.end_table();
    temp_folder folder;
    b.end_dump();
    classic_run r;
    std::string listing;
    ASSERT_EQ(list_dump(r, folder, b.bytes, &listing), RTN_OK) << r.message;
    ASSERT_EQ(r.cat.entry_ct, 2);
    EXPECT_STREQ(r.cat.entries[0].name, "EMPTY");
    EXPECT_EQ(r.cat.entries[0].rows, 0u);
    EXPECT_STREQ(r.cat.entries[1].name, "LAST");
    EXPECT_EQ(r.cat.entries[1].rows, 1u);
}

}  // namespace

namespace {

// The catalogue grows with the dump: a listing shows every table past a thousand.
TEST(Listing, EveryTableIsListedPastAThousand)
{
    constexpr int TABLES = 1201;
    dump_builder b;
    for (int i = 1; i <= TABLES; ++i) {
        b.table("T" + std::to_string(i), "\"ID\" NUMBER");
        b.data_header({{2, 22}});
        b.value(ONE);
        b.end_row();
        b.end_table();
    }
    b.end_dump();
    temp_folder folder;
    classic_run r;
    std::string listing;
    // The checks below index r.cat.entries, so a failed run or a wrong count has to stop the test
    // first.
    ASSERT_EQ(list_dump(r, folder, b.bytes, &listing), RTN_OK) << r.message;
    ASSERT_EQ(r.cat.entry_ct, TABLES);
    EXPECT_STREQ(r.cat.entries[TABLES - 1].name, "T1201");
    EXPECT_EQ(r.cat.entries[TABLES - 1].rows, 1u);
    EXPECT_NE(listing.find("テーブル=T1201 件数=1\n"), std::string::npos);
    // Without partitions the closing line leaves out the word for them, unlike the listing of P
    // and Q.
    EXPECT_NE(listing.find("\n正常終了 抽出可能テーブル数=1201\n"), std::string::npos);
}

TEST(AllTables, SameNamesGetFilesOfTheirOwn)
{
    temp_folder folder;
    // The owner is not part of the file name, so the second T, from owner B, becomes T_2.csv. In
    // the third name the slash turns into an underscore while the dots stay, giving "_.." before
    // ".csv". In the fourth, the three control bytes turn into one underscore each and "[31m" is
    // kept.
    std::string dump = build_dump(folder, "table A.T\ncolumn ID NUMBER\nrow 1\n"
                                          "table B.T\ncolumn ID NUMBER\nrow 2\n"
                                          "table B.\xe2\x80\xa6/..\ncolumn ID NUMBER\nrow 3\n"
                                          "table B.C\x01\x1b[31m\x7f\ncolumn ID NUMBER\nrow 4\n");
    classic_run r;
    r.dump_file(dump);
    r.all(folder.path.string());
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    EXPECT_EQ(joined_lines(read_file(folder.file("T.csv"))), "ID|\"1\"");
    EXPECT_EQ(joined_lines(read_file(folder.file("T_2.csv"))), "ID|\"2\"");
    EXPECT_EQ(joined_lines(read_file(folder.file("\xe2\x80\xa6_...csv"))), "ID|\"3\"");
    EXPECT_EQ(joined_lines(read_file(folder.file("C__[31m_.csv"))), "ID|\"4\"");
}

}  // namespace
