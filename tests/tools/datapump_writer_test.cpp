// Data Pump dumps written from descriptions: block layout and metadata documents.
#include <gtest/gtest.h>

#include <string>

#include "core/codes.h"
#include "tests/tools/fixture_test_support.h"
#include "tools/fixture/datapump_writer.h"
#include "tools/fixture/fixture_file.h"

namespace {

// Blocks count from 0. substr throws when the start lies beyond the dump, so the tests assert the
// dump's size before they ask for a block.
std::string block(const std::string& dump, size_t n)
{
    return dump.substr(n * DATAPUMP_BLOCK, DATAPUMP_BLOCK);
}

// Bytes 3 and 4 between the two marks are not compared, so they may hold anything.
bool is_kgc(const std::string& b)
{
    return b.compare(0, 3, "KGC") == 0 && b.compare(5, 3, "HDR") == 0;
}

// The text begins with a line break because the tests append it to an option line such as "master
// no", which that break ends.
const char TWO_TABLES[] = R"(
charset AL32UTF8
kgc_blocks 2
table IT.TABLA1
column C1 NUMBER
column NOMBRE VARCHAR2(20)
column N NCHAR(2)
table IT.TABLA2
column D DATE
)";

TEST(DatapumpWriter, MetadataBlocksFollowBlockZeroAndCompressedBlocks)
{
    // Without the master table the count is fixed: block 0, the two blocks asked for by
    // kgc_blocks, and one block for each of the two tables, which have no rows.
    std::string dump = build_dump(std::string("dump datapump\nmaster no") + TWO_TABLES);
    ASSERT_EQ(dump.size(), 5 * DATAPUMP_BLOCK);
    EXPECT_EQ(dump[0], 5);
    EXPECT_NE(block(dump, 0).find("SYS_EXPORT_SCHEMA_01"), std::string::npos);
    EXPECT_TRUE(is_kgc(block(dump, 1)));
    EXPECT_TRUE(is_kgc(block(dump, 2)));
    // Table documents start at block 3, after block 0 and the two KGC blocks. Their first two
    // bytes are the character set id, high byte first: 873 is 0x0369.
    for (size_t n : {3, 4}) {
        std::string b = block(dump, n);
        EXPECT_EQ(b.substr(0, 2), "\x03\x69") << n;  // AL32UTF8 = 873
        EXPECT_EQ(b.substr(2, 15), "<?xml version=\"") << n;
        EXPECT_NE(b.find("</ROWSET>"), std::string::npos) << n;
    }
    std::string first = block(dump, 3);
    // The pieces include neighbouring elements, so their order is checked along with their values.
    // NCHAR(2) shows the national set at work: two characters of two bytes give length 4, with
    // character set 2000 and form 2.
    for (const char* piece :
         {"<OWNER_NAME>IT</OWNER_NAME><NAME>TABLA1</NAME>", "<CHARSET>AL32UTF8</CHARSET>",
          "<NAME>C1</NAME><TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>",
          "<NAME>NOMBRE</NAME><TYPE_NUM>1</TYPE_NUM><LENGTH>20</LENGTH><NOT_NULL>0</NOT_NULL>"
          "<CHARSETID>873</CHARSETID><CHARSETFORM>1</CHARSETFORM><CHARLENGTH>20</CHARLENGTH>",
          "<NAME>N</NAME><TYPE_NUM>96</TYPE_NUM><LENGTH>4</LENGTH><NOT_NULL>0</NOT_NULL>"
          "<CHARSETID>2000</CHARSETID><CHARSETFORM>2</CHARSETFORM>"}) {
        EXPECT_NE(first.find(piece), std::string::npos) << piece;
    }
    // The second table is looked for in block 4 and not in the whole dump, which shows that a
    // table begins a block of its own.
    EXPECT_NE(block(dump, 4).find("<NAME>D</NAME><TYPE_NUM>12</TYPE_NUM><LENGTH>7</LENGTH>"),
              std::string::npos);
}

// As expdp ends a dump: the job's master table after the other tables, its block number
// and length in block 0.
TEST(DatapumpWriter, MasterTableComesLastAndBlockZeroNamesIt)
{
    // There is no "master no" line here, so the job's master table is written too. It starts at
    // block 5, right after the five blocks counted in the test above.
    std::string dump = build_dump(std::string("dump datapump\njob \"SKY\".\"JOB_1\"") + TWO_TABLES);
    ASSERT_GT(dump.size(), 5 * DATAPUMP_BLOCK);
    ASSERT_EQ(dump.size() % DATAPUMP_BLOCK, 0u);
    // Reads n bytes with the most significant first. The cast to unsigned char matters: where char
    // is signed, a byte of 0x80 or more would otherwise spread its sign over the bits already
    // collected.
    auto big_endian = [&](size_t at, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(dump[at + i]);
        return v;
    };
    EXPECT_EQ(big_endian(0x36, 4), 5u);
    // The recorded length runs from block 5 to the end of the file, so it includes the padding
    // that fills the last block.
    EXPECT_EQ(big_endian(0x3A, 8), dump.size() - 5 * DATAPUMP_BLOCK);
    // Cutting the dump here keeps the documents of the ordinary tables out of the searches below.
    const std::string master = dump.substr(5 * DATAPUMP_BLOCK);
    EXPECT_EQ(master.substr(2, 15), "<?xml version=\"");
    EXPECT_NE(master.find("<OWNER_NAME>SKY</OWNER_NAME><NAME>JOB_1</NAME>"), std::string::npos);
    for (const char* column : {"SCN", "SEED", "OPERATION", "BASE_OBJECT_NAME", "BASE_OBJECT_SCHEMA", "BASE_OBJECT_TYPE",
                               "PARTITION_NAME", "SUBPARTITION_NAME", "COMPLETED_ROWS", "PROCESS_ORDER"}) {
        EXPECT_NE(master.find("<NAME>" + std::string(column) + "</NAME>"), std::string::npos) << column;
    }
    // A row per table names it, as owner and table.
    EXPECT_NE(master.find("\x06TABLA2\x02IT"), std::string::npos);
}

TEST(DatapumpWriter, NamesAreEscapedInTheMetadata)
{
    // The names hold &, < and >, which would break the XML document if they were written as they
    // stand.
    std::string dump = build_dump("dump datapump\ntable IT.A&B\ncolumn <C> NUMBER\n");
    EXPECT_NE(dump.find("<NAME>A&amp;B</NAME>"), std::string::npos);
    EXPECT_NE(dump.find("<NAME>&lt;C&gt;</NAME>"), std::string::npos);
}

TEST(DatapumpWriter, CompressedFormHoldsNoPlainMetadata)
{
    std::string dump = build_dump(std::string("dump compressed") + TWO_TABLES);
    // Just block 0 and the two KGC blocks remain. The tables of the description add no block, as
    // their documents would be readable text.
    ASSERT_EQ(dump.size(), 3 * DATAPUMP_BLOCK);
    for (size_t n = 1; n < 3; ++n) {
        EXPECT_TRUE(is_kgc(block(dump, n))) << n;
    }
    EXPECT_EQ(dump.find("xml version"), std::string::npos);
}

TEST(DatapumpWriter, RowsFollowTheDocumentAsRealDumpsHoldThem)
{
    // Plain rows: flag 60, the row's length, the column count, the values; 0xFF ends the
    // data. A LOB row: flag 8 counting the other columns, then the LOB's chunk.
    struct rows_case {
        const char* table;
        const char* stream;
    };
    // In the first row 000a is the length of the whole row, its flag included: 1 + 2 + 1 + 3 + 3 =
    // 10. The row of two NULLs takes 6, one ff for each value. In the CLOB case DOC is declared
    // first, yet N is stored before it and the count of 01 leaves DOC out. The three letters of
    // xyz take 06 bytes in UTF-16, and a NULL LOB is a single ff.
    const rows_case cases[] = {
        {"column N NUMBER\ncolumn V VARCHAR2(4)\nrow 1 | AB\nrow NULL | \"\"\n",
         "3c000a02" "02c102" "024142"
         "3c000602" "ff" "ff"
         "ff"},
        // The CLOB of a multibyte database (AL32UTF8 here) in UTF-16, as expdp keeps it.
        {"column DOC CLOB\ncolumn N NUMBER\nrow xyz | 2\nrow NULL | 3\n",
         "0801" "02c103" "0401" "06" "00780079007a"
         "0801" "02c104" "ff"
         "ff"},
        // A LONG RAW value stands where a LOB's would.
        {"column N NUMBER\ncolumn DATA LONG RAW\nrow 1 | 0AFF\nrow 2 | NULL\n",
         "0801" "02c102" "0401" "02" "0aff"
         "0801" "02c103" "ff"
         "ff"},
    };
    for (const rows_case& c : cases) {
        std::string dump = build_dump(std::string("dump datapump\ntable S.T\n") + c.table);
        size_t end = dump.find("</ROWSET>");
        ASSERT_NE(end, std::string::npos) << c.table;
        std::string expected = c.stream;
        // The row stream starts right behind the 9 characters of the closing tag. The expected
        // text has two digits per byte, hence the division by 2. The first closing tag belongs to
        // S.T, because a master table comes after it.
        EXPECT_EQ(hex_of(dump.substr(end + 9, expected.size() / 2)), expected) << c.table;
    }
}

TEST(DatapumpWriter, RefusesWhatItsTablesCannotHold)
{
    std::string wide = "table S.W\n";
    // Builds one column more than fits: the row form above keeps the column count in a single
    // byte, which ends at 255.
    for (int i = 0; i < 256; ++i) wide += "column C" + std::to_string(i) + " NUMBER\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"table S.T\ncolumn A CLOB\ncolumn B BLOB\ncolumn N NUMBER\n", "S.T: a Data Pump table takes at most one LOB"},
        {"table S.T\ncolumn A CLOB\n", "S.T: a Data Pump table with a LOB or LONG RAW column needs another"},
        {"table S.T\ncolumn L LONG RAW\ncolumn B BLOB\ncolumn N NUMBER\n",
         "S.T: a Data Pump table takes at most one LOB or LONG RAW column"},
        {"table S.T\ncolumn N NUMBER\npartition P1\nrow 1\n", "S.T: partitions, damage and insert lists are"},
        {"table S.T\ncolumn N NUMBER\ncolumn M NUMBER\ninsert M, N\n", "S.T: partitions, damage and insert lists"},
        {"table S.T\ncolumn N NUMBER\ncolumn D CLOB\nrow 1\n", "S.T: a row of a table with a LOB column holds"},
        {"table S.T\ncolumn A CLOB\ncolumn N NUMBER\nrow inline:x | 1\n", "S.T: long: and inline: values"},
        {"table S.T\ncolumn L LONG RAW\ncolumn N NUMBER\nrow long:0A | 1\n", "S.T: long: and inline: values"},
        {wide, "S.W: 256 columns; a Data Pump table takes at most 255"},
    };
    for (const auto& c : cases) {
        byte_string out;
        std::string error;
        // These descriptions are well formed as text, so the refusal is RTN_INVALID and names the
        // table, where a fault in the text would give RTN_FORMAT and a line.
        EXPECT_EQ(fixture_build_text("dump datapump\n" + c.text, &out, &error), RTN_INVALID) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(DatapumpWriter, FileThatIsNoDump)
{
    // Asks for a file with a given size and first byte but no export header, as input for code
    // that must recognise what is not a dump.
    std::string dump = build_dump("dump none\nsize 5000\nfirst_byte 3\n");
    ASSERT_EQ(dump.size(), 5000u);
    EXPECT_EQ(dump[0], 3);
    EXPECT_EQ(dump.find("EXPORT:"), std::string::npos);
}

}  // namespace
