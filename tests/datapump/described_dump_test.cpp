// Data Pump dumps written by the fixture builder from descriptions read back through
// the driver: every plain type, NULLs, LOB values and listings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pump_test_support.h"
#include "tools/fixture/fixture_file.h"

namespace {

// A dump built from a description in a temporary folder, and a run over it.
struct described_run {
    pump_temp_folder folder;
    pump_run r;
    explicit described_run(const std::string& description)
    {
        byte_string bytes;
        std::string error;
        // ASSERT_ macros return from the function and do not compile in a constructor, so a failed
        // build is only recorded here and the run goes on with whatever bytes there are.
        EXPECT_EQ(fixture_build_text(description, &bytes, &error), RTN_OK) << error;
        std::string path = folder.file("described.dmp");
        write_file(path, std::string(bytes.begin(), bytes.end()));
        r.dump_file(path);
        // The expected texts in this file are UTF-8, so the output is fixed to that whatever
        // character set the dump declares.
        r.opt.out_charset = CS_UTF8;
    }
    // Runs the driver into one CSV file and returns its lines, the header first unless is_header
    // is turned off. Options set on r stay set, so a test that needs another kind of run builds a
    // new described_run.
    std::vector<std::string> csv()
    {
        r.out_file(folder.file("out.csv"));
        EXPECT_EQ(r.run(), RTN_OK) << r.message;
        return pump_lines(read_file(folder.file("out.csv")));
    }
    // LOB-file run for one column: file name (the first column's value) to contents.
    std::map<std::string, std::string> lob_files(const std::string& column)
    {
        // A folder of its own keeps described.dmp and out.csv out of the listing below; the
        // contents are copied into the map before it goes out of scope.
        pump_temp_folder lobs;
        r.lob_column(column, lobs.path.string());
        EXPECT_EQ(r.run(), RTN_OK) << r.message;
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(lobs.path)) {
            // stem() drops the extension, so the key is the bare column value. Two files with the
            // same stem would collapse into one entry.
            files[e.path().stem().string()] = read_file(e.path().string());
        }
        return files;
    }
};

// Has no dump line of its own: each test puts one in front, together with the character sets or
// the master setting it wants to vary.
const char PLAIN_TYPES[] = R"(
table SCOTT.PLAIN
column ID NUMBER(4, 0) NOT NULL ENABLE
column AMOUNT NUMBER(9, 2)
column F FLOAT
column NAME VARCHAR2(20)
column CODE CHAR(4)
column NNAME NVARCHAR2(10)
column NCODE NCHAR(3)
column BORN DATE
column STAMP TIMESTAMP
column BF BINARY_FLOAT
column BD BINARY_DOUBLE
column R RAW(8)
row 1 | -12.5 | 1e-3 | 日本語 | AB | ｶﾀｶﾅ漢字 | 円 | 2026-12-17 09:30:15 | 2001-02-03 04:05:06.789 | 1.5 | -2.25 | 00FF7E
row 2 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL
row 3 | 0 | 123456.78 | "a, ""b""" | "" | x | y | 1999-01-01 | 1999-12-31 23:59:59.5 | -0.5 | 2.75 | 01
)";

TEST(DescribedDump, EveryPlainTypeAndNullReadsBackInEachCharacterSet)
{
    // CHAR and NCHAR values come back padded to their declared length: AB in CHAR(4) gains two
    // blanks, 円 in NCHAR(3) also two. A DATE prints without its time, RAW as lower-case hex after
    // 0x. NULL and the empty CODE of row 3 are both bare empty fields without quotes.
    const std::vector<std::string> expected = {
        "ID,AMOUNT,F,NAME,CODE,NNAME,NCODE,BORN,STAMP,BF,BD,R",
        "\"1\",\"-12.5\",\"0.001\",\"日本語\",\"AB  \",\"ｶﾀｶﾅ漢字\",\"円  \",\"2026/12/17\","
        "\"2001/02/03 04:05:06.789\",\"1.5\",\"-2.25\",\"0x00ff7e\"",
        "\"2\",,,,,,,,,,,",
        "\"3\",\"0\",\"123456.78\",\"a, \"\"b\"\"\",,\"x\",\"y  \",\"1999/01/01\",\"1999/12/31 23:59:59.5\","
        "\"-0.5\",\"2.75\",\"0x01\"",
    };
    // The same expected lines must come out of each set, since only the stored bytes differ; the
    // last one changes the national character set as well.
    for (const char* sets : {"charset AL32UTF8\n", "charset JA16SJIS\n", "charset JA16EUC\nnchar_charset UTF8\n"}) {
        SCOPED_TRACE(sets);
        described_run d(std::string("dump datapump\n") + sets + PLAIN_TYPES);
        EXPECT_EQ(d.csv(), expected);
    }
}

std::string repeated(const std::string& piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

TEST(DescribedDump, WideRowsAndLongValuesReadBack)
{
    // 255 columns fill one row piece (its count byte is 0xFF) and a document of several
    // blocks; values of 254 bytes and more take 0xFE and a two-byte length.
    std::string wide = "dump datapump\ntable S.WIDE\n", header, row, line;
    // Odd columns hold a value and even ones NULL, so the row starts v1 | NULL | v3 and its line
    // \"v1\",,\"v3\". Column 255 is odd, so the row ends in a stored value.
    for (int i = 1; i <= 255; ++i) {
        std::string n = std::to_string(i);
        wide += "column C" + n + " VARCHAR2(10)\n";
        header += (i > 1 ? ",C" : "C") + n;
        row += (i > 1 ? " | " : "") + (i % 2 ? "v" + n : "NULL");
        line += (i > 1 ? "," : "") + (i % 2 ? "\"v" + n + "\"" : "");
    }
    const struct {
        std::string description;
        std::vector<std::string> csv;
    } cases[] = {
        {wide + "row " + row + "\n", {header, line}},
        {"dump datapump\ntable S.LONG\ncolumn L VARCHAR2(4000)\ncolumn N NVARCHAR2(2000)\nrow " +
             repeated("x", 3000) + " | " + repeated("日", 1000) + "\n",
         {"L,N", "\"" + repeated("x", 3000) + "\",\"" + repeated("日", 1000) + "\""}},
    };
    for (const auto& c : cases) {
        described_run d(c.description);
        // Compared through EXPECT_TRUE so that a failure prints the start of the header and not
        // thousands of characters.
        EXPECT_TRUE(d.csv() == c.csv) << c.csv[0].substr(0, 20);
    }
}

// Oracle leaves a row's trailing NULL columns out, and a row may still end in a stored
// NULL: every column the row does not hold is NULL, so each line has all its fields.
TEST(DescribedDump, RowsWithoutTheirTrailingColumnsKeepEveryField)
{
    // Row 1 | a stores two of four columns and must still give four fields, two of them empty; the
    // lone NULL gives three commas and nothing else.
    described_run d("dump datapump\ntable S.SHORT\ncolumn ID NUMBER\ncolumn NAME VARCHAR2(10)\n"
                    "column BORN DATE\ncolumn N NUMBER\n"
                    "row 1 | a\nrow NULL\nrow 2 | NULL\nrow 3 | b | 2001-02-03 | 4\n");
    d.r.opt.is_header = FLAG_NO;
    EXPECT_EQ(d.csv(), (std::vector<std::string>{"\"1\",\"a\",,", ",,,", "\"2\",,,", "\"3\",\"b\",\"2001/02/03\",\"4\""}));
}

// BIG is a placeholder, replaced by the digits of big_picture before the description is built.
const char LOB_TABLES[] = R"(
dump datapump
table SCOTT.DOCS
column ID NUMBER
column DOC CLOB
column TITLE VARCHAR2(20)
row 1 | 短い文書 | first
row 2 | NULL | second
row 3 | "" | NULL
row 4 | end | last
table SCOTT.PICS
column ID NUMBER
column PIC BLOB
row 1 | CAFE
row 2 | BIG
row 3 | NULL
)";

// 20000 hex digits, which make 10000 bytes.
std::string big_picture()
{
    std::string hex;
    for (int i = 0; i < 20000; ++i) hex += "0123456789ABCDEF"[i % 16];
    return hex;
}

// Takes two digits at a time, so the text needs an even number of them; a last single digit would
// become a byte of its own.
std::string bytes_of_hex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(DescribedDump, LobValuesFollowTheOtherColumnsAndReachTheirFiles)
{
    std::string description = LOB_TABLES;
    description.replace(description.find("BIG"), 3, big_picture());
    described_run d(description);
    d.r.select_table("", "DOCS");
    // A CLOB column keeps its place in the CSV but its field is empty whether the value is text,
    // empty or NULL. TITLE, which comes after it, must still hold its own value: reading the LOB
    // in column order would shift it.
    EXPECT_EQ(d.csv(), (std::vector<std::string>{"ID,DOC,TITLE", "\"1\",,\"first\"", "\"2\",,\"second\"",
                                                 "\"3\",,", "\"4\",,\"last\""}));
    // NULLs and empty texts leave no file; the 10000-byte picture spans two chunks.
    described_run docs(description);
    EXPECT_EQ(docs.lob_files("DOC"), (std::map<std::string, std::string>{{"1", "短い文書"}, {"4", "end"}}));
    described_run pics(description);
    std::map<std::string, std::string> files = pics.lob_files("PIC");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["1"], "\xCA\xFE");
    // Reports only the size on failure, not 10000 bytes of binary.
    EXPECT_TRUE(files["2"] == bytes_of_hex(big_picture())) << files["2"].size() << " bytes";
}

TEST(DescribedDump, ListingCountsRowsWithoutAMasterTable)
{
    // PLAIN_TYPES ends with a newline, so another table can be appended to it. With no master
    // table to ask, the row count of 3 has to come from the rows themselves.
    described_run d(std::string("dump datapump\nmaster no\n") + PLAIN_TYPES +
                    "table SCOTT.EMPTY\ncolumn N NUMBER\ncolumn DOC CLOB\n");
    d.r.list();
    ASSERT_EQ(d.r.run(), RTN_OK) << d.r.message;
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(d.r.cat.entry_ct, 2);
    const catalogue_entry& plain = d.r.cat.entries[0];
    EXPECT_STREQ(plain.owner, "SCOTT");
    EXPECT_STREQ(plain.name, "PLAIN");
    EXPECT_EQ(plain.rows, 3u);
    std::vector<std::string> types;
    for (int i = 0; i < plain.column_ct; ++i) types.push_back(plain.columns[i].type_text);
    // A scale of 0 is left out, so NUMBER(4, 0) lists as NUMBER(4), and the FLOAT column lists as
    // plain NUMBER.
    EXPECT_EQ(types, (std::vector<std::string>{"NUMBER(4)", "NUMBER(9,2)", "NUMBER", "VARCHAR2(20)", "CHAR(4)",
                                               "NVARCHAR2(10)", "NCHAR(3)", "DATE", "TIMESTAMP", "BINARY_FLOAT",
                                               "BINARY_DOUBLE", "RAW(8)"}));
    EXPECT_EQ(plain.columns[0].not_null, 1);
    EXPECT_EQ(plain.columns[1].not_null, 0);
    EXPECT_STREQ(d.r.cat.entries[1].name, "EMPTY");
    EXPECT_EQ(d.r.cat.entries[1].rows, 0u);
    EXPECT_STREQ(d.r.cat.entries[1].columns[1].type_text, "CLOB");
}

}  // namespace
