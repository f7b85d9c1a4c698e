// Described dumps in the stream forms of real exports: LOB sections, inline LOBs, LONG
// chunks, partitions and subpartitions, direct path, damaged descriptors and cut files.
#include <gtest/gtest.h>

#include <filesystem>

#include "classic_test_support.h"
#include "tools/fixture/fixture_file.h"

namespace {

// Over the three rows each LOB column has an ordinary value, a NULL and, for one row, an inline
// value, so both ways of storing a LOB alternate with gaps in the same table.
const char* const LOB_TABLE =
    "table SCOTT.DOCS\n"
    "column ID NUMBER\n"
    "column BODY CLOB\n"
    "column PICTURE BLOB\n"
    "row 1 | text one | 0102\n"
    "row 2 | NULL | inline:ffd8\n"
    "row 3 | inline:short | NULL\n";

TEST(FixtureForms, LobValuesInSectionsAndInline)
{
    temp_folder folder;
    std::string dump = build_dump(folder, LOB_TABLE);
    classic_run csv;
    // joined_lines puts a bar between lines. The number in a placeholder is the column's position,
    // so BODY has 2 in rows 1 and 3 alike. Inline and ordinary LOBs look the same here, and a NULL
    // is an empty field without quotes.
    EXPECT_EQ(joined_lines(convert_to_file(csv, folder, dump)),
              "ID,BODY,PICTURE|\"1\",\"%CLOB%_2\",\"%BLOB%_3\"|\"2\",,\"%BLOB%_3\"|\"3\",\"%CLOB%_2\",");

    // The folder has to exist before the run that writes into it.
    std::filesystem::create_directory(folder.path / "lobs");
    classic_run lobs;
    lobs.dump_file(dump);
    lobs.lob_column("BODY", folder.file("lobs"));
    ASSERT_EQ(lobs.run(), RTN_OK) << lobs.message;
    EXPECT_EQ(read_file(folder.file("lobs/1.lob")), "text one");
    // A NULL LOB leaves no file, not an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder.file("lobs/2.lob")));
}

// Declarations exp writes for intervals, and INTEGER, keep the table and its values.
TEST(FixtureForms, IntervalAndIntegerColumnsAreRead)
{
    temp_folder folder;
    // Years and days are stored with 0x80000000 added, the smaller units with 60. So 80000001 3E
    // is 1 year and 0x3E - 60 = 2 months, and 80000002 3F 40 41 is 2 days 3:4:5. The last column
    // shows that the reader is still in step behind the intervals.
    std::string dump = build_dump(folder, "table SCOTT.I\ncolumn ID INTEGER\ncolumn YM INTERVAL YEAR(2) TO MONTH\n"
                                          "column DS INTERVAL DAY(2) TO SECOND(6)\ncolumn V VARCHAR2(5)\n"
                                          "row 7 | hex:800000013E | hex:800000023F404180000000 | end\n"
                                          "row 8 | NULL | NULL | NULL\n");
    classic_run r;
    EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)),
              "ID,YM,DS,V|\"7\",\"1-2\",\"2 3:4:5.0\",\"end\"|\"8\",,,");
}

TEST(FixtureForms, LongChunksEndTheRow)
{
    temp_folder folder;
    std::string big(40000, 'a');
    std::string dump = build_dump(folder, "table SCOTT.L\ncolumn ID NUMBER\ncolumn DATA LONG RAW\n"
                                     "row 1 | 0102\nrow 2 | long:" + big + "\nrow 3 | NULL\n");
    classic_run r;
    // The chunked value in row 2 is expected as an empty field, just like the NULL in row 3. Row 3
    // appears intact only if the chunks were passed over completely.
    EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)), "ID,DATA|\"1\",\"%LONG RAW%_2\"|\"2\",|\"3\",");
}

TEST(FixtureForms, PartitionsSubpartitionsAndDamagedTables)
{
    temp_folder folder;
    // P1 holds 2 rows; P2 holds 3, split into 1 for S1 and 2 for S2. The damaged table sits
    // between two sound ones, so EMPTY is found only if reading picks up again behind it.
    std::string dump = build_dump(folder,
                             "table SCOTT.P\ncolumn ID NUMBER\n"
                             "partition P1\nrow 1\nrow 2\n"
                             "partition P2\nsubpartition S1\nrow 3\nsubpartition S2\nrow 4\nrow 5\n"
                             "table SCOTT.GONE\ncolumn ID NUMBER\ndamage type58\nrow 1\n"
                             "table SCOTT.EMPTY\ncolumn ID NUMBER\n");
    classic_run r;
    r.dump_file(dump);
    r.list();
    testing::internal::CaptureStdout();
    ASSERT_EQ(r.run(), RTN_OK) << r.message;
    std::string listing = console_to_utf8(testing::internal::GetCapturedStdout());
    EXPECT_NE(listing.find("テーブル=P 件数=5\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("    パーティション=P2 件数=3\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("        サブパーティション=S2 件数=2\n"), std::string::npos) << listing;
    // A table with this damage is left out of the listing altogether, and the run still returns
    // RTN_OK.
    EXPECT_EQ(listing.find("GONE"), std::string::npos) << listing;
    EXPECT_NE(listing.find("テーブル=EMPTY 件数=0\n"), std::string::npos) << listing;
    // The six are P, P1, P2, S1, S2 and EMPTY; partitions and subpartitions count beside their
    // table.
    EXPECT_NE(listing.find("抽出可能テーブル(パーティション/サブパーティション)数=6"), std::string::npos) << listing;

    classic_run sub;
    sub.dump_file(dump);
    sub.out_file(folder.file("out.csv"));
    sub.select_partitions("P", {"P2"});
    sub.select_table("", "P");
    sub.opt.select_mode = SELECT_PARTITION;
    ASSERT_EQ(sub.run(), RTN_OK) << sub.message;
    // Choosing P2 brings the rows of both its subpartitions, without rows 1 and 2 of P1.
    EXPECT_EQ(joined_lines(read_file(folder.file("out.csv"))), "ID|\"3\"|\"4\"|\"5\"");
}

// Release 8 ends its header with the session records and writes CLOB descriptors without
// character-set bytes: the first table stands right behind the header, and the tables
// after a LOB table keep their descriptors in step.
TEST(FixtureForms, Release8LayoutListsAndReadsEveryTable)
{
    temp_folder folder;
    // NOTE stands behind the two LOB columns and AFTER behind the whole LOB table, so descriptors
    // read with the wrong length would show up in either place.
    std::string dump = build_dump(folder,
                                  "version V08.01.05\ncharset WE8ISO8859P1\nnchar_charset WE8ISO8859P1\n"
                                  "table SYSTEM.FIRST\ncolumn CODE CHAR(5)\ncolumn DT DATE\nrow d010 | 2011-09-01\n"
                                  "table SYSTEM.DOCS\ncolumn ID NUMBER\ncolumn BODY CLOB\ncolumn PICTURE BLOB\n"
                                  "column NOTE VARCHAR2(10)\nrow 1 | text | 0102 | n1\nrow 2 | NULL | NULL | n2\n"
                                  "table SYSTEM.AFTER\ncolumn N NUMBER\ncolumn T VARCHAR2(5)\nrow 7 | x\n");
    classic_run lister;
    lister.dump_file(dump);
    lister.list();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(lister.run(), RTN_OK) << lister.message;
    // The listing is not checked, but the capture must be ended before another one can start.
    testing::internal::GetCapturedStdout();
    // Any warning fails the test, even when the return code is RTN_OK.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The loop below reads three entries by index.
    ASSERT_EQ(lister.cat.entry_ct, 3);
    const struct {
        const char* name;
        uint64_t rows;
        const char* csv;
    } tables[] = {
        {"FIRST", 1, "CODE,DT|\"d010 \",\"2011/09/01\""},
        {"DOCS", 2, "ID,BODY,PICTURE,NOTE|\"1\",\"%CLOB%_2\",\"%BLOB%_3\",\"n1\"|\"2\",,,\"n2\""},
        {"AFTER", 1, "N,T|\"7\",\"x\""},
    };
    classic_run all;
    all.dump_file(dump);
    all.all(folder.path.string());
    ASSERT_EQ(all.run(), RTN_OK) << all.message;
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(lister.cat.entries[i].name, tables[i].name);
        EXPECT_EQ(lister.cat.entries[i].rows, tables[i].rows) << tables[i].name;
        EXPECT_EQ(joined_lines(read_file(folder.file(std::string(tables[i].name) + ".csv"))), tables[i].csv);
    }
}

TEST(FixtureForms, DirectPathRowsWithoutEndWords)
{
    temp_folder folder;
    // With no end word, a row is over once it has a value for each column. The NULLs at the end of
    // row 2 and the start of row 3 meet in the stream, and a miscount there would shift the later
    // fields.
    std::string dump = build_dump(folder, "direct yes\ntable SCOTT.T\ncolumn ID NUMBER\ncolumn N VARCHAR2(5)\n"
                                     "row 1 | a\nrow 2 | NULL\nrow NULL | c\n");
    classic_run r;
    EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)), "ID,N|\"1\",\"a\"|\"2\",|,\"c\"");
}

TEST(FixtureForms, CutDumpsFailAfterTheirWholeRows)
{
    const std::string table = "table SCOTT.T\ncolumn ID NUMBER\nrow 1\nrow 2\nrow 3\n";
    byte_string whole;
    std::string error;
    // The uncut dump is built first, only to find the byte offset for the cut.
    ASSERT_EQ(fixture_build_text(table, &whole, &error), RTN_OK) << error;
    std::string bytes(whole.begin(), whole.end());
    size_t third = bytes.rfind("\xc1\x04");  // the value of row 3
    temp_folder folder;
    // Keeping third + 1 bytes leaves just the first byte of row 3's value, so the cut falls inside
    // a value. Rows 1 and 2 are complete and must still be written.
    std::string dump = build_dump(folder, "truncate " + std::to_string(third + 1) + "\n" + table);
    classic_run r;
    r.dump_file(dump);
    r.out_file(folder.file("out.csv"));
    EXPECT_EQ(r.run(), RTN_READ);
    EXPECT_EQ(read_file(folder.file("out.csv")), "ID\r\n\"1\"\r\n\"2\"\r\n");
}

}  // namespace
