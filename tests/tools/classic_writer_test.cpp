// Classic dumps written from descriptions, checked byte by byte against the forms
// real exports have.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/codes.h"
#include "tests/tools/fixture_test_support.h"
#include "tools/fixture/fixture_file.h"
#include "tests/support/corpus_available.h"

namespace {

// The bytes after the INSERT INTO statement of the table named in it.
std::string table_data(const std::string& dump, const std::string& table)
{
    // The table name is searched as raw bytes, so the caller passes it in the dump's own character
    // set, as the Shift-JIS test does. A table that is not there gives an empty string, and the
    // comparison with the expected bytes then fails instead of reading some other part of the
    // dump.
    size_t insert = dump.find("INSERT INTO \"" + table + "\"");
    size_t end = dump.find('\n', insert);
    return insert == std::string::npos ? std::string() : dump.substr(end + 1);
}

std::string corpus_file(const std::string& name)
{
    // Binary mode keeps the bytes as they are on disk, which the fixed offsets used below depend
    // on. A file that cannot be opened reads as an empty string, and the callers assert against
    // that.
    std::ifstream in(std::string(QL_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Describes the export that the next test compares with, down to its header settings, column order
// and first row. A change to any line here shifts or alters bytes inside the compared range.
const char EMP_DESCRIPTION[] = R"(dump classic
version V11.01.00
user SYSTEM
user_letter D
mode tables
charset WE8MSWIN1252
file_name d:/emp.dmp
date Tue Aug 18 8:44:36 2026
table SYSTEM.EMP
column EMPNO NUMBER(4, 0)
column ENAME VARCHAR2(10)
column JOB VARCHAR2(9)
column MGR NUMBER(4, 0)
column HIREDATE DATE
column SAL NUMBER(7, 2)
column COMM NUMBER(7, 2)
column DEPTNO NUMBER(2, 0)
row 7369 | SMITH | CLERK | 7902 | 1980-12-17 | 6000 | NULL | 20
)";

TEST(ClassicWriter, ReproducesARealExportUpToItsFirstRow)
{
    QL_SKIP_WITHOUT_CORPUS("jigneshjoshi-a-material-by-jjsir__emp.dmp");
    std::string real = corpus_file("jigneshjoshi-a-material-by-jjsir__emp.dmp");
    ASSERT_FALSE(real.empty()) << "corpus not available";
    std::string ours = build_dump(EMP_DESCRIPTION);
    // Through the first row's end word; the header's sixth line differs ("64" there).
    const size_t first_row_end = 0xB4A;
    // Both sizes are asserted first because replace and substr below use fixed offsets, and a
    // shorter string would make the comparison cover less than the first row.
    ASSERT_GE(real.size(), first_row_end);
    ASSERT_GE(ours.size(), first_row_end);
    // Patches the one known difference in the real bytes. Both texts are two characters long, so
    // no later offset moves and the rest is compared as exported.
    real.replace(0x2B, 2, "72");
    EXPECT_EQ(hex_of(ours.substr(0, first_row_end)), hex_of(real.substr(0, first_row_end)));
}

TEST(ClassicWriter, TableDataLikeARealExportWithTimestamps)
{
    QL_SKIP_WITHOUT_CORPUS("akisavujel-transportation-databas__dump.dmp");
    std::string real = corpus_file("akisavujel-transportation-databas__dump.dmp");
    ASSERT_FALSE(real.empty()) << "corpus not available";
    // Only the table's data is compared in this test, so the description leaves out the user, date
    // and file name that the header would need.
    std::string ours = build_dump(R"(charset US7ASCII
db_charset AL32UTF8
table COURSEWORK.BOOKING
column BOOKING_ID NUMBER(30, 0)
column BOOKING_DATE TIMESTAMP (6) NOT NULL ENABLE
column STATUS VARCHAR2(50) NOT NULL ENABLE
column CLASS VARCHAR2(50) NOT NULL ENABLE
row 1 | 2026-01-01 08:30:00 | Confirmed | Economy
row 2 | 2026-01-02 09:00:00 | Pending | Business
)");
    // Descriptors, zero bytes and two rows with their end words.
    const size_t length = 2 + 4 + 4 + 8 + 8 + 4 + 4 + 9 + 11 + 9 + 2 + 4 + 9 + 9 + 10 + 2;
    // The length adds up to 99 bytes: 30 for the column count, descriptors and zero bytes, 35 for
    // the first row and 34 for the second. A value costs its text plus a two-byte length, so
    // Confirmed takes 11, and a timestamp without a fraction takes 7 + 2 = 9. Bytes after the
    // second row's end word are not compared.
    EXPECT_EQ(hex_of(table_data(ours, "BOOKING").substr(0, length)),
              hex_of(table_data(real, "BOOKING").substr(0, length)));
}

// One export path: the value of the description's direct keyword and the hexadecimal row bytes
// expected after the descriptors and zero bytes.
struct row_case {
    const char* name;
    const char* direct;
    const char* rows;
};

TEST(ClassicWriter, RowsEndWithAWordOnlyOnTheConventionalPath)
{
    // In the first row 0200 is a length of 2, low byte first, before c102, the NUMBER 1, and 0100
    // 61 is the letter a. feff stands in place of a length for NULL. The conventional path closes
    // a row with 0000. The direct path goes straight on to the next row, so there the column count
    // alone tells where a row ends. ffff closes the table on both paths.
    const row_case cases[] = {
        {"conventional", "no",
         "0200c102010061"
         "0000"
         "feff010062"
         "0000"
         "ffff"},
        {"direct", "yes",
         "0200c102010061"
         "feff010062"
         "ffff"},
    };
    for (const row_case& c : cases) {
        std::string dump = build_dump(std::string("direct ") + c.direct + R"(
charset US7ASCII
table SCOTT.T
column N NUMBER
column S VARCHAR2(5)
row 1 | a
row NULL | b
)");
        // Two descriptors (NUMBER, VARCHAR2 with its character set), four zero bytes.
        std::string expected =
            "0200"
            "02001600"
            "01000500"
            "01000100"
            "00000000" +
            std::string(c.rows);
        // In the descriptors 0200 1600 is type 2 with length 22, and 0100 0500 is type 1 with
        // length 5. The character column adds two more words, character set 1 and form 1.
        EXPECT_EQ(hex_of(table_data(dump, "T")).substr(0, expected.size()), expected) << c.name;
        // A direct dump has a line holding D before the EXPORT line, so the mark is looked for
        // right after the three leading bytes. In a conventional dump EXPORT itself starts at that
        // offset and the comparison fails.
        bool marked = dump.compare(3, 9, "D\nEXPORT:") == 0;
        EXPECT_EQ(marked, std::string(c.direct) == "yes") << c.name;
    }
}

TEST(ClassicWriter, CharacterDataInTheDumpsCharacterSets)
{
    std::string dump = build_dump(R"(charset JA16SJIS
table SCOTT.日本
column 名前 VARCHAR2(10)
column CODE CHAR(4)
column KANA NVARCHAR2(3)
column EMPTY VARCHAR2(3)
row 日本 | ab | 日本 | ""
)");
    // Client, database and national character-set ids after the header lines.
    EXPECT_NE(dump.find("\n0\n72\n0\n\x03\x40\x03\x40\x07\xD0", 0), std::string::npos);
    // Names in statements are Shift-JIS too.
    EXPECT_NE(dump.find("CREATE TABLE \"\x93\xFA\x96\x7B\" (\"\x96\xBC\x91\x4F\" VARCHAR2(10)"),
              std::string::npos);
    // The same ids change byte order between header and descriptors: JA16SJIS, 832 or 0x0340, is
    // 03 40 in the header but 4003 here, and 2000 is 07 D0 there and d007 here. The NVARCHAR2
    // column keeps type 1 and is told apart by its character set and form 2. Its three characters
    // are declared as 6 bytes.
    std::string expected =
        "0400"
        "01000a0040030100"  // VARCHAR2(10), JA16SJIS, implicit form
        "6000040040030100"  // CHAR(4)
        "01000600d0070200"  // NVARCHAR2(3): 3 characters of AL16UTF16
        "0100030040030100"
        "00000000"
        "040093fa967b"  // 日本 in Shift-JIS
        "040061622020"  // CHAR padded with blanks
        "040065e5672c"  // 日本 in UTF-16
        "feff"          // the empty string is NULL
        "0000ffff";
    EXPECT_EQ(hex_of(table_data(dump, "\x93\xFA\x96\x7B")).substr(0, expected.size()), expected);
}

TEST(ClassicWriter, ConnectPrecedesTablesOfAnotherOwner)
{
    // The tables are ordered so that the owner changes once. SCOTT.A belongs to the exporting user
    // and needs no CONNECT, HR.B needs one, and HR.C follows under the same owner.
    std::string dump = build_dump(R"(user SCOTT
table SCOTT.A
column N NUMBER
table HR.B
column N NUMBER
table HR.C
column N NUMBER
)");
    size_t connect = dump.find("CONNECT ");
    EXPECT_GT(connect, dump.find("INSERT INTO \"A\""));
    EXPECT_EQ(dump.compare(connect, 20, "CONNECT HR\nTABLE \"B\""), 0);
    // A second CONNECT would mean the writer repeats it for a table whose owner is already
    // connected.
    EXPECT_EQ(dump.find("CONNECT ", connect + 1), std::string::npos);
}

TEST(ClassicWriter, DumpEndsPaddedToTheRecordLength)
{
    std::string dump = build_dump("record_length 1024\ntable SCOTT.T\ncolumn N NUMBER\nrow 1\n");
    EXPECT_EQ(dump.size() % 1024, 0u);
    // The header fills the first 1024-byte record, so the session record begins exactly at the
    // second. The explicit length of 4 is needed because the literal holds zero bytes.
    EXPECT_EQ(dump.substr(1024, 4), std::string("d\0\0\0", 4));  // the session record
    size_t end = dump.find("EXIT\nEXIT\n");
    ASSERT_NE(end, std::string::npos);
    // The search starts behind the 10 bytes of the two EXIT lines. Nothing but zero bytes may
    // follow up to the end of the record.
    EXPECT_EQ(dump.find_first_not_of('\0', end + 10), std::string::npos);
}

// A faulty description, the return code it must give and the beginning of its error message.
struct bad_description {
    const char* text;
    int rc;
    const char* error;
};

// Faults of the text itself name their line; values that do not fit their type name
// their table.
TEST(FixtureDescription, ReportsWhatIsWrongAndWhere)
{
    // Some neighbouring cases differ in where the fault is found. An odd number of digits after
    // hex: already fails while the line is read, but 12zz is a readable value that fails when it
    // is encoded as RAW. A quoted insert name keeps its case, so "n" does not match column N,
    // while the unquoted n does and makes the N after it a repeat.
    const bad_description cases[] = {
        {"frobnicate yes\n", RTN_FORMAT, "line 1: unknown keyword"},
        {"column N NUMBER\n", RTN_FORMAT, "line 1: column before any table"},
        {"table T\n", RTN_FORMAT, "line 1: table needs OWNER.NAME"},
        {"table S.T\ncolumn N NUMBER\nrow 1 | 2\n", RTN_FORMAT, "line 3: row has 2 values for 1 columns"},
        {"table S.T\ncolumn N NUMBER\ncolumn M NUMBER\nrow 1\n", RTN_FORMAT, "line 4: row has 1 values for 2"},
        {"insert N\n", RTN_FORMAT, "line 1: insert before any column"},
        {"table S.T\ncolumn N NUMBER\ninsert N,\n", RTN_FORMAT, "line 3: insert needs column names"},
        {"table S.T\ncolumn N NUMBER\ninsert \"n\"\n", RTN_INVALID, "S.T: insert names \"n\""},
        {"table S.T\ncolumn N NUMBER\ncolumn M NUMBER\ninsert n, N\n", RTN_INVALID, "S.T: insert names N"},
        {"table S.T\ncolumn N NUMBER\ncolumn M NUMBER\ninsert N\nrow 1 | 2\n", RTN_INVALID,
         "S.T: column M is not in the insert list"},
        {"table S.T\ncolumn N NUMBER\nrow \"open\n", RTN_FORMAT, "line 3: bad value"},
        {"table S.T\ncolumn R RAW(2)\nrow hex:123\n", RTN_FORMAT, "line 3: bad value"},
        {"direct maybe\n", RTN_FORMAT, "line 1: bad value for direct"},
        {"record_length 12\n", RTN_FORMAT, "line 1: bad value for record_length"},
        {"table S.T\ncolumn N NUMBER\nrow twelve\n", RTN_INVALID, "S.T: not a NUMBER"},
        {"table S.T\ncolumn D DATE\nrow 2023-02-29\n", RTN_INVALID, "S.T: not a date"},
        {"table S.T\ncolumn R RAW(2)\nrow 12zz\n", RTN_INVALID, "S.T: not hexadecimal"},
        {"table S.T\ncolumn L LONG\n", RTN_INVALID, "column L: type \"LONG\" is not supported"},
        {"charset US7ASCII\ntable S.T\ncolumn V VARCHAR2(9)\nrow 日本\n", RTN_INVALID, "S.T: cannot write"},
        {"charset KLINGON\n", RTN_INVALID, "unknown character set"},
    };
    for (const bad_description& c : cases) {
        byte_string out;
        std::string error;
        EXPECT_EQ(fixture_build_text(c.text, &out, &error), c.rc) << c.text;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and the cases may quote just the beginning of a long message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(FixtureDescription, StoredBytesPassUnchanged)
{
    // hex: writes any stored form, even one no encoder makes (an 8-byte DATE).
    std::string dump = build_dump("table S.T\ncolumn D DATE\nrow hex:7878010101010101\n");
    // The 44 digits are 22 bytes: column count, DATE descriptor (type 12, length 7), four zero
    // bytes, the value with its length, and the row's end word. The value keeps its real length of
    // 8 although the column declares 7.
    EXPECT_EQ(hex_of(table_data(dump, "T")).substr(0, 44),
              "0100"
              "0c000700"
              "00000000"
              "08007878010101010101"
              "0000");
}

}  // namespace
