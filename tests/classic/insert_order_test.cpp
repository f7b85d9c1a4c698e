// Row data that follows an INSERT INTO column list in another order than CREATE TABLE
// (columns added to the table later): values reach their own columns, and outputs keep
// the CREATE TABLE order.
#include <gtest/gtest.h>

#include <filesystem>

#include "classic_test_support.h"
#include "core/console_text.h"

namespace {

const char* const PARTS =
    "table SCOTT.P\n"
    "column ID NUMBER\n"
    "column NAME VARCHAR2(10)\n"
    "column PRICE NUMBER(7, 2)\n"
    "column SUPPLIER VARCHAR2(10)\n"
    "column PART CHAR(3)\n";

const char* const PARTS_ROWS =
    "row 1 | bolt | 12.5 | acme | B01\n"
    "row 2 | nut | NULL | NULL | N02\n";

TEST(InsertOrder, ValuesFollowTheListAndOutputsTheCreateOrder)
{
    const struct {
        const char* description;
        const char* csv;
    } cases[] = {
        // Bare and quoted names, as real exports and hand-made scripts write them.
        {"insert ID, \"NAME\", part, SUPPLIER, \"PRICE\"\n",
         "ID,NAME,PRICE,SUPPLIER,PART|\"1\",\"bolt\",\"12.5\",\"acme\",\"B01\"|\"2\",\"nut\",,,\"N02\""},
        {"insert \"PART\", \"SUPPLIER\", \"PRICE\", \"NAME\", \"ID\"\n",
         "ID,NAME,PRICE,SUPPLIER,PART|\"1\",\"bolt\",\"12.5\",\"acme\",\"B01\"|\"2\",\"nut\",,,\"N02\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        temp_folder folder;
        std::string dump = build_dump(folder, std::string(PARTS) + c.description + PARTS_ROWS);
        classic_run r;
        EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)), c.csv);

        classic_run lister;
        lister.dump_file(dump);
        lister.list();
        testing::internal::CaptureStdout();
        ASSERT_EQ(lister.run(), RTN_OK) << lister.message;
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(lister.cat.entry_ct, 1);
        EXPECT_EQ(lister.cat.entries[0].rows, 2u);
        EXPECT_STREQ(lister.cat.entries[0].columns[2].name, "PRICE");
        EXPECT_STREQ(lister.cat.entries[0].columns[2].type_text, "NUMBER(7,2)");
    }
}

// A list that leaves a column out holds fewer values a row; the column is NULL.
TEST(InsertOrder, ColumnsLeftOutOfTheListAreNull)
{
    temp_folder folder;
    std::string dump = build_dump(folder, std::string(PARTS) + "insert PART, ID, NAME\n" +
                                              "row 1 | bolt | NULL | NULL | B01\nrow 2 | NULL | NULL | NULL | N02\n");
    classic_run r;
    EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)),
              "ID,NAME,PRICE,SUPPLIER,PART|\"1\",\"bolt\",,,\"B01\"|\"2\",,,,\"N02\"");
}

// LOB columns moved in the list: their placeholders stay with their columns, and a LOB
// file run takes the named column's values from the LOB section in the list's order.
TEST(InsertOrder, LobColumnsKeepTheirValues)
{
    const std::string docs =
        "table SCOTT.DOCS\n"
        "column ID NUMBER\n"
        "column NOTE VARCHAR2(10)\n"
        "column BODY CLOB\n"
        "column PICTURE BLOB\n"
        "insert ID, PICTURE, NOTE, BODY\n"
        "row 1 | n1 | first body | CAFE\n"
        "row 2 | n2 | second body | NULL\n";
    temp_folder folder;
    std::string dump = build_dump(folder, docs);
    classic_run r;
    EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)),
              "ID,NOTE,BODY,PICTURE|\"1\",\"n1\",\"%CLOB%_3\",\"%BLOB%_4\"|\"2\",\"n2\",\"%CLOB%_3\",");

    classic_run lobs;
    lobs.dump_file(dump);
    lobs.lob_column("BODY", folder.file("lobs"));
    std::filesystem::create_directory(folder.file("lobs"));
    ASSERT_EQ(lobs.run(), RTN_OK) << lobs.message;
    EXPECT_EQ(read_file(folder.file("lobs/1.lob")), "first body");
    EXPECT_EQ(read_file(folder.file("lobs/2.lob")), "second body");
}

// A list naming no column of the table: the table is passed over, the warning names the
// table and the column, the next table is still written and the run ends failed.
TEST(InsertOrder, AnUnknownColumnPassesOverTheTableWithAWarning)
{
    temp_folder folder;
    std::string path = build_dump(folder, std::string(PARTS) + "insert ID, NAME, PART, SUPPLIER, PRICE\n" +
                                              PARTS_ROWS + "table SCOTT.NEXT\ncolumn N NUMBER\nrow 7\n");
    std::string bytes = read_file(path);
    size_t at = bytes.find("PART, SUPPLIER");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, "PORT");
    write_file(path, bytes);

    classic_run r;
    r.dump_file(path);
    r.all(folder.path.string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.run(), RTN_ERROR);
    EXPECT_NE(r.message.find("テーブル名: (SCOTT.P)"), std::string::npos) << r.message;
    std::string warning = console_to_utf8(testing::internal::GetCapturedStderr());
    EXPECT_NE(warning.find("テーブル名: (P) カラム名: (PORT)"), std::string::npos) << warning;
    EXPECT_EQ(joined_lines(read_file(folder.file("NEXT.csv"))), "N|\"7\"");
}

}  // namespace
