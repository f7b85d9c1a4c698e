// Loading CSV files into a sheet, and cell references with computed parts.
#include "book_fixture.h"

#include "core/console_text.h"
#include "tests/support/corpus_available.h"
#include "workbook/cell_values.h"

#include <cstdlib>
#include <fstream>

namespace {

// The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
// closed before a load opens it. Binary mode keeps CR, LF and Shift-JIS bytes exactly as given,
// which the line-end cases depend on. Opening truncates, so a second call with the same path
// replaces the contents.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text a cell shows: shared strings and text as written, numbers as stored.
std::string shown(book_fixture& b, int row, int column)
{
    bkt_sheet& sheet = b.sheet();
    if (row >= static_cast<int>(sheet.rows.size()) || column >= sheet.rows[row].used) {
        return "<none>";
    }
    const bkt_cell& c = sheet.rows[row].cells[column];
    switch (c.type) {
    // For a shared string `whole` is an index into the model's string table, not a value.
    case CELL_SHARED: return b->model->sst[c.whole].text;
    case CELL_EMPTY: return "<empty>";
    // Here `whole` is the date's serial day number: 2024/1/5 is 45296, as 2024/1/1 is 45292.
    case CELL_DATE: return "date " + std::to_string(c.whole);
    // Other cells show their stored text, not a display format, so 50% appears as "0.500000" and
    // 007 as "7".
    default: return c.text;
    }
}

TEST(CsvLoad, FieldsFollowTheQuotingRulesAndStayValues)
{
    std::string folder = test_folder("csv_fields");
    struct {
        const char* name;
        std::string bytes;
        std::vector<std::vector<std::string>> want;  // rows of cells from A1
    } cases[] = {
        {"plain", "a,b,c\n1,2.50,x\n", {{"a", "b", "c"}, {"1", "2.50", "x"}}},
        {"quoted commas", "\"a,b\",\"c\"\"d\"\"\",e\r\n", {{"a,b", "c\"d\"", "e"}}},
        {"line break in quotes", "\"one\r\ntwo\",x\r\nnext,y", {{"one\r\ntwo", "x"}, {"next", "y"}}},
        {"CR line ends and empty fields", "a,,c\r,b\r", {{"a", "<empty>", "c"}, {"<empty>", "b"}}},
        {"never properties", "\"A2.FONT.COLOR=RED\",=1+2,'007,$HOME,a\\nb,\"x\" B1=9\n",
         {{"A2.FONT.COLOR=RED", "=1+2", "'007", "$HOME", "a\\nb", "x B1=9"}}},
        {"dates and numbers", "2024/1/5,\"1,234\",50%,007\n", {{"date 45296", "1234", "0.500000", "7"}}},
        {"UTF-8 mark", "\xEF\xBB\xBF日本,語\n", {{"日本", "語"}}},
        {"UTF-8 without mark", "名前,値\n", {{"名前", "値"}}},
        {"Shift-JIS", "\x93\xfa\x96\x7b,\x83\x5c\x83\x74\x83\x67\n", {{"日本", "ソフト"}}},
    };
    for (const auto& c : cases) {
        // A new book for each case, so cells from the case before cannot satisfy or upset the row
        // count at the end.
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        std::string path = folder + "/in.csv";
        write_file(path, c.bytes);
        ASSERT_EQ(BOKS_put_values(b.get(), ("A1.CSV=\"" + path + "\"").c_str()), 0)
            << c.name << ": " << sjis_to_utf8(b->log.error_info);
        // `want` is indexed like the sheet, from A1 at 0,0. The "never properties" case expects a
        // single row: if its first field were run as an item, it would address A2 in a second row.
        for (size_t r = 0; r < c.want.size(); ++r) {
            for (size_t col = 0; col < c.want[r].size(); ++col) {
                EXPECT_EQ(shown(b, static_cast<int>(r), static_cast<int>(col)), c.want[r][col])
                    << c.name << " row " << r << " column " << col;
            }
        }
        // Cells a field's text names are not touched.
        EXPECT_EQ(b.sheet().rows.size(), c.want.size()) << c.name;
    }
}

TEST(CsvLoad, RangesBoundWhatIsLoaded)
{
    std::string folder = test_folder("csv_range");
    std::string path = folder + "/in.csv";
    write_file(path, "1,2,3\n4,5,6\n7,8,9\n");
    struct {
        const char* target;
        // `rows` is a count from row 1 of the sheet, so three file rows loaded at B2 give 4, and
        // the two rows of B2:C3 give 3. The other three are 0-based indexes.
        int rows, first_row, first_column, last_column;
    } cases[] = {
        {"B2", 4, 1, 1, 3},       // a cell: everything, from B2
        {"B2:C3", 3, 1, 1, 2},    // two rows, two columns
        {"B2:B9", 4, 1, 1, 3},    // one column wide: columns unbounded
        {"B2:D2", 4, 1, 1, 3},    // one row high: rows unbounded
    };
    for (const auto& c : cases) {
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        ASSERT_EQ(BOKS_put_values(b.get(), (std::string(c.target) + ".CSV=\"" + path + "\"").c_str()), 0) << c.target;
        EXPECT_EQ(BOKS_row_num(b.get()), c.rows) << c.target;
        EXPECT_EQ(shown(b, c.first_row, c.first_column), "1") << c.target;
        // The column count runs from column A and includes it: a last column of 3, which is D, is
        // a count of 4.
        EXPECT_EQ(BOKS_column_num(b.get(), c.first_row), c.last_column + 1) << c.target;
    }
}

TEST(CsvLoad, FailuresNameTheFile)
{
    std::string folder = test_folder("csv_fail");
    std::string big = folder + "/big.csv";
    // One unbroken field of 70000 characters. The file exists and can be read, so the -909 case is
    // about size and not about opening it.
    write_file(big, std::string(70000, 'x') + "\n");
    // The last case names the same existing file but has a broken target, so its error has to come
    // from the reference.
    struct {
        std::string items;
        int rc;
        const char* message;
    } cases[] = {
        {"A1.CSV=\"" + folder + "/missing.csv\"", -101, "BOKS-03104"},
        {"A1.CSV=\"" + std::string(300, 'p') + "\"", -9, "BOKS-00005"},
        {"A1.CSV=\"" + big + "\"", -909, "BOKS-03009"},
        {"A1:.CSV=\"" + big + "\"", -3, "BOKS-02300"},
    };
    for (const auto& c : cases) {
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        EXPECT_EQ(BOKS_put_values(b.get(), c.items.c_str()), c.rc) << c.items.substr(0, 60);
        // `rfind` with position 0 can match only at the start, so this tests for a prefix. The log
        // is converted from Shift-JIS first, so that it can be compared and printed as UTF-8.
        EXPECT_EQ(sjis_to_utf8(b->log.error_info).rfind(c.message, 0), 0u) << sjis_to_utf8(b->log.error_info);
    }
}

// Our converter's CSV of a real dump comes back cell for cell.
TEST(CsvLoad, AConvertedDumpLoadsCellForCell)
{
    QL_SKIP_WITHOUT_CORPUS("OracleDataMana-ConvergedDatabase__HR.DMP");
    std::string folder = test_folder("csv_corpus");
    std::string dump = std::string(QL_CORPUS_DIR) + "/OracleDataMana-ConvergedDatabase__HR.DMP";
    std::string csv = folder + "/employees.csv";
    // Paths stand in single quotes for the shell, and both output streams go to out.log in the
    // test folder, where a failed conversion can be looked up.
    std::string cmd = std::string(QL_BINARY_DIR) + "/apps/quilcli FILE='" + dump + "' TABLE=EMPLOYEES OUT_FILE='" +
                      csv + "' > '" + folder + "/out.log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // An ASSERT inside the lambda leaves only the lambda, so the code after `save_book` runs even
    // when the load has failed.
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        ASSERT_EQ(BOKS_put_values(b, ("A1.CSV=\"" + csv + "\"").c_str()), 0) << sjis_to_utf8(b->log.error_info);
        EXPECT_EQ(BOKS_row_num(b), 108);  // the header and 107 rows
    });
    run_reader_check("check_csv_load.py", {book, csv, "utf-8"}, folder);
}

TEST(References, ComputedColumnsAndRows)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_put_variable(b.get(), "N", "2"), 0);
    ASSERT_EQ(BOKS_put_variable(b.get(), "T", "two"), 0);
    // C3 makes both the last used column and the last used row 3. The first case below therefore
    // computes column 3+1=4 and lands in D1, index 3.
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=a B1=b C3=c"), 0);
    struct {
        const char* item;
        int row, column;  // where the value lands, 0-based
    } cases[] = {
        {"{$CLMNUM+1}1=x", 0, 3},       // after the last used column
        {"A{$ROWNUM+1}=x", 3, 0},       // the row after the last used one
        {"A{$ROWNUM}=x", 3, 0},         // the last used row (now row 4)
        {"($N)(5-$N+10)=x", 13, 1},     // round brackets, a variable, left to right
        {"{3}{-1+1}=x", 0, 2},          // no operator replaces, signs add and subtract
    };
    // The cases share one book and must run in this order: `A{$ROWNUM+1}` writes A4, which raises
    // `$ROWNUM` to 4, and the next case relies on that to reach A4 again.
    for (const auto& c : cases) {
        ASSERT_EQ(BOKS_put_values(b.get(), c.item), 0) << c.item << ": " << sjis_to_utf8(b->log.error_info);
        // `row` and `column` on the book hold the 0-based position of the item put last.
        EXPECT_EQ(b->row, c.row) << c.item;
        EXPECT_EQ(b->column, c.column) << c.item;
    }
    ASSERT_EQ(BOKS_put_values(b.get(), "A1:{$CLMNUM}{$ROWNUM+1}.FONT.COLOR=RED"), 0);
    EXPECT_GE(b.cell(13, 3).xf, 0);
    struct {
        const char* item;
        const char* message;
    } failures[] = {
        {"A{$NONE}=1", "BOKS-03001"}, {"A{$T}=1", "BOKS-02302"}, {"A{2*3}=1", "BOKS-02201"},
        {"A{2?3}=1", "BOKS-02200"},   {"{0}1=1", "BOKS-02300"},   {"A{-5}=1", "BOKS-02300"},
    };
    // These all return -3, so the message code is what tells an unknown variable, a text value, a
    // refused operator, an unknown character and a position below 1 apart.
    for (const auto& f : failures) {
        EXPECT_EQ(BOKS_put_values(b.get(), f.item), -3) << f.item;
        EXPECT_EQ(sjis_to_utf8(b->log.error_info).rfind(f.message, 0), 0u) << f.item;
    }
}

}  // namespace
