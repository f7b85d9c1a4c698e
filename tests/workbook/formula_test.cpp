// Recalculation before the save: cached values against LibreOffice's own results,
// cycles, argument counts and formulas outside the evaluator's set.
#include "book_fixture.h"

#include "core/console_text.h"

#include <filesystem>

namespace {

// Values the formulas below refer to.
const char* const inputs =
    "A1=10 A2=2.5 A3=-3 A4=abc A6='7 A7=2024/1/5 A8=50% A9=1.005 A10=2.5 A11=\"2024/1/5 12:00:00\" A12=\"' 8\"";

// Every operator and function, with blanks, text, dates and errors among the operands.
const char* const formulas[] = {
    "=A1+A2*A3",        "=(A1+A2)*A3",       "=A1/4",              "=A1/0",
    "=-A3",             "=+A5+1",            "=A4+1",              "=A6+1",
    "=SUM(A1:A3)",      "=SUM(A1:A12)",      "=SUM(A1,A2,5,-1)",   "=AVERAGE(A1:A3)",
    "=AVERAGE(A5)",     "=COUNT(A1:A12)",    "=COUNT(1,A4,A5)",    "=MIN(A1:A3)",
    "=MAX(A1:A12)",     "=MAX(A4)",          "=ROUND(A9,2)",       "=ROUND(-2.5,0)",
    "=ROUND(1234.5678,-2)", "=ROUNDUP(A2*1.01,1)", "=ROUNDDOWN(-1.99,1)", "=TRUNC(-7.9)",
    "=TRUNC(3.14159,3)", "=round(2.675,2)",  "=ROW()",             "=ROW(C28)",
    "=ROW(A3:A9)",      "=AND(A1,A3)",       "=OR(0,A5)",          "=and(1,0)",
    "=OR(A1:A3)",       "=AND(A4)",          "=SUM(C1:C3)",        "=C40*2",
    "=A7+1",            "=A8*2",             "=1E3+.5",            "=A11*2",
    "=SUM(A1:A2)/COUNT(A1:A2)", "=A4",       "=A5",                "=SUM(A1/0,1)",
    "=COUNT(A1/0,1)",   "=MIN(A5)",          "=2-3-4",             "=2/4/8",
    "=ROUNDUP(-2.01,0)", "=TRUNC(1E20,-3)",  "=ROUND(A12,0)",      "=A12*1",
};

// The formulas go down column C from C1, and some depend on their place: `=ROW()` returns its own
// row, and `=SUM(C1:C3)` adds the first three results, 2.5, -37.5 and 2.5, to -32.5. Add new
// formulas at the end of the list, so that these keep their rows.
void fill_book(XLS_BOOK* b, bool recalc)
{
    ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Calc"), 0);
    ASSERT_EQ(BOKS_put_values(b, inputs), 0) << sjis_to_utf8(b->log.error_info);
    int row = 1;
    for (const char* f : formulas) {
        std::string cell = "C" + std::to_string(row++);
        ASSERT_EQ(BOKS_put_cell(b, cell.c_str(), f, nullptr), 0) << f;
    }
    // C36 reads this cell from above, so it can be calculated only after a formula further down.
    // The sum is 9.5 and the row 40, so C40 is 49.5 and C36 is 99.
    ASSERT_EQ(BOKS_put_cell(b, "C40", "=SUM(A1:A3)+ROW()", nullptr), 0);
    // Both books hold the same cells; they differ only in whether the library calculates the
    // formulas before saving.
    if (recalc) {
        ASSERT_EQ(BOKS_put_values(b, "BOOK.RECALC=TRUE"), 0);
    }
}

TEST(Recalc, ResultsMatchLibreOffice)
{
    std::string folder = test_folder("recalc_values");
    // `save_book` is given a folder and not a file name, so each book has a folder of its own and
    // neither replaces the other.
    std::filesystem::create_directories(folder + "/ours");
    std::filesystem::create_directories(folder + "/plain");
    std::string computed = save_book(folder + "/ours", [](XLS_BOOK* b) { fill_book(b, true); });
    std::string plain = save_book(folder + "/plain", [](XLS_BOOK* b) { fill_book(b, false); });
    std::string workbook = zip_entry(computed, "xl/workbook.xml");
    // The calculation id records which book was calculated: 145621 with recalculation and 114210
    // without.
    EXPECT_NE(workbook.find("<calcPr calcId=\"145621\"/>"), std::string::npos);
    EXPECT_NE(zip_entry(plain, "xl/workbook.xml").find("<calcPr calcId=\"114210\"/>"), std::string::npos);
    run_reader_check("check_recalc.py", {computed, plain, folder}, folder);
}

}  // namespace

namespace {

// What a save left behind. After a failed save the return code and message are set and the two
// parts are empty.
struct saved {
    int rc;
    std::string message;
    std::string sheet;     // xl/worksheets/sheet1.xml, when written
    std::string workbook;  // xl/workbook.xml
};

// Saves a one-sheet book with recalculation on and returns the outcome of the close, which may be
// a failure. Putting the items must succeed, so an error in a formula comes to light when the book
// is closed and not when the formula is stored.
saved save_formulas(const std::string& folder, const std::string& items)
{
    std::string path = folder + "/book.xlsx";
    // The cases of a test share this path. A book left by an earlier case would otherwise be read
    // back after a failed save and look like its output.
    std::filesystem::remove(path);
    XLS_BOOK book;
    std::string option = "CHARSET=UTF8 BOOK=\"" + path + "\"";
    EXPECT_EQ(BOKS_open_book(&book, option.c_str()), 0);
    EXPECT_EQ(BOKS_open_sheet(&book, nullptr), 0);
    EXPECT_EQ(BOKS_put_values(&book, ("BOOK.RECALC=TRUE " + items).c_str()), 0) << items;
    int rc = BOKS_close_book(&book, "SAVE");
    return {rc, sjis_to_utf8(book.log.error_info), zip_entry(path, "xl/worksheets/sheet1.xml"),
            zip_entry(path, "xl/workbook.xml")};
}

TEST(Recalc, CyclesAndArgumentCountsEndTheSave)
{
    std::string folder = test_folder("recalc_errors");
    // The cycles are a loop through three cells, a range that contains the summing cell itself,
    // and a cell that refers to itself. For argument counts, 03201 stands for too few and 03202
    // for too many.
    struct {
        const char* items;
        const char* message;
    } cases[] = {
        {"A1=\"=B1+1\" B1=\"=C1\" C1=\"=A1*2\"", "BOKS-03200"},
        {"A1=1 A2=2 A3=\"=SUM(A1:A3)\"", "BOKS-03200"},
        {"A1=\"=A1\"", "BOKS-03200"},
        {"A1=\"=ROUND(1)\"", "BOKS-03201"},
        {"A1=\"=SUM()\"", "BOKS-03201"},
        {"A1=\"=ROUND(1,2,3)\"", "BOKS-03202"},
        {"A1=\"=ROW(B1,B2)\"", "BOKS-03202"},
    };
    for (const auto& c : cases) {
        saved s = save_formulas(folder, c.items);
        EXPECT_EQ(s.rc, -1) << c.items;
        EXPECT_EQ(s.message.rfind(c.message, 0), 0u) << c.items << ": " << s.message;
        EXPECT_TRUE(s.sheet.empty()) << c.items;  // nothing written
    }
}

// A function or operator the evaluator does not know leaves every formula without a
// value, rather than some with and some without, and the book says it was not calculated.
TEST(Recalc, UnknownFunctionsAndOperatorsSwitchRecalculationOff)
{
    std::string folder = test_folder("recalc_off");
    const char* const unknown[] = {"=IF(1,2,3)", "=A1^2", "=A1=1", "=A1&A1", "=Sheet2!A1", "=10%",
                                    "=A1<2", "=SUM(A:A)", "=ROUND(A1:A2,0)", "=ROW(5)", "=SUM(1"};
    for (const char* f : unknown) {
        // A1 is a plain value, B1 a formula that could be calculated to 2, and C1 the one the
        // evaluator does not know. B1 is there to show that one unknown formula affects the
        // others.
        saved s = save_formulas(folder, std::string("A1=1 B1=\"=A1+1\" C1=\"") + f + "\"");
        // Unlike a cycle or a wrong argument count, an unknown formula does not fail the save.
        EXPECT_EQ(s.rc, 0) << f << ": " << s.message;
        EXPECT_EQ(s.sheet.find("<v>"), s.sheet.rfind("<v>1</v>")) << f;  // only A1's own value
        // The cell closes directly after its formula, so B1 was written without a value.
        EXPECT_NE(s.sheet.find("<f>A1+1</f></c>"), std::string::npos) << f;
        EXPECT_NE(s.workbook.find("calcId=\"114210\""), std::string::npos) << f;
    }
}

TEST(Recalc, LongChainsAndDeepNesting)
{
    std::string folder = test_folder("recalc_deep");
    // Each cell refers to the one below it, so the first formula waits for 20000 others.
    std::string items = "A20000=1";
    // Built from A19999 up to A1, so A1 comes last among the items although it depends on all the
    // rest. Each step adds 1 to the 1 in A20000, which makes A1 1+19999=20000.
    for (int r = 19999; r >= 1; --r) {
        items += " A" + std::to_string(r) + "=\"=A" + std::to_string(r + 1) + "+1\"";
    }
    saved s = save_formulas(folder, items);
    ASSERT_EQ(s.rc, 0) << s.message;
    EXPECT_NE(s.sheet.find("<c r=\"A1\"><f>A2+1</f><v>20000</v></c>"), std::string::npos);

    // The nesting limit applies within a single formula: 300 brackets are refused with -909, while
    // the chain of 20000 cells above is calculated.
    saved deep = save_formulas(folder, "A1=\"=" + std::string(300, '(') + "1" + std::string(300, ')') + "\"");
    EXPECT_EQ(deep.rc, -909);
    EXPECT_NE(deep.message.find("bkt_recalc_cell() buffer overflow"), std::string::npos) << deep.message;
}

}  // namespace
