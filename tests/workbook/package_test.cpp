// Saved packages: their parts and ZIP order, and what two real readers make of them.
#include "book_fixture.h"

#include "core/console_text.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

TEST(Package, OneEmptySheetHoldsTheseParts)
{
    std::string folder = test_folder("one_empty_sheet");
    // An ASSERT that fails inside the lambda returns from the lambda only, not from the test body,
    // so the checks after save_book can still run and report on a half-filled book.
    std::string book = save_book(folder, [](XLS_BOOK* b) { ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0); });
    // The vectors are compared element by element, so a part that is present but moved to another
    // place in the ZIP fails here just as a lost one does.
    std::vector<std::string> want = {
        "[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
        "xl/_rels/workbook.xml.rels", "xl/theme/theme1.xml", "xl/styles.xml", "xl/workbook.xml",
        "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels",
        "xl/printerSettings/printerSettings1.bin"};
    EXPECT_EQ(zip_entries(book), want);
    std::string sheet = zip_entry(book, "xl/worksheets/sheet1.xml");
    // A sheet without cells still has to give a range, A1:A1, and an empty sheetData element
    // rather than none.
    EXPECT_NE(sheet.find("<dimension ref=\"A1:A1\"/>"), std::string::npos);
    EXPECT_NE(sheet.find("<sheetData></sheetData>"), std::string::npos);
    // Only the size of the printer settings is pinned; their bytes are not compared.
    EXPECT_EQ(zip_entry(book, "xl/printerSettings/printerSettings1.bin").size(), 1076u);
}

TEST(Package, TwoSheetsAreRelatedLastFirst)
{
    std::string folder = test_folder("two_sheets");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=First"), 0);
        // In workbook XML the sequence _x0041_ is an escape that readers turn into the letter A.
        // To keep a name that really contains it, the writer has to escape its first underscore as
        // _x005F_, giving _x005F_x0041_, and the ampersand becomes &amp; as in any XML attribute.
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=_x0041_&"), 0);
    });
    std::string rels = zip_entry(book, "xl/_rels/workbook.xml.rels");
    // The expected order in the file is rId2, rId1, rId5, rId4, rId3: the sheets from last to
    // first, then shared strings, styles and theme.
    size_t two = rels.find("Id=\"rId2\""), one = rels.find("Id=\"rId1\""), sst = rels.find("Id=\"rId5\"");
    size_t styles = rels.find("Id=\"rId4\""), theme = rels.find("Id=\"rId3\"");
    // find gives npos, the largest size_t, for an id that is absent. In the chain of strict
    // less-than checks below, a missing id would fail as the left side of its comparison; the
    // theme stands last and is never on the left, so it needs this check of its own.
    ASSERT_NE(theme, std::string::npos);
    EXPECT_LT(two, one);
    EXPECT_LT(one, sst);
    EXPECT_LT(sst, styles);
    EXPECT_LT(styles, theme);
    EXPECT_NE(rels.find("rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"),
              std::string::npos);
    std::string workbook = zip_entry(book, "xl/workbook.xml");
    EXPECT_NE(workbook.find("name=\"_x005F_x0041_&amp;\""), std::string::npos) << workbook;
}

TEST(Package, SharedStringsAreSortedAndMerged)
{
    std::string folder = test_folder("sst_merge");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // Two cells hold pear and the strings are not put in sorted order, so both merging and
        // sorting must happen for the expected list to come out. The quotes are needed because a
        // space otherwise ends an item.
        ASSERT_EQ(BOKS_put_values(b, "A1=pear A2=apple A3=pear A4=\"two words\""), 0);
    });
    std::string sst = zip_entry(book, "xl/sharedStrings.xml");
    EXPECT_NE(sst.find("count=\"3\" uniqueCount=\"3\"><si><t>apple</t><phoneticPr fontId=\"1\"/></si>"
                       "<si><t>pear</t><phoneticPr fontId=\"1\"/></si>"
                       "<si><t xml:space=\"preserve\">two words</t><phoneticPr fontId=\"1\"/></si></sst>"),
              std::string::npos)
        << sst;
    std::string sheet = zip_entry(book, "xl/worksheets/sheet1.xml");
    // Cells refer to strings by their place after sorting, not by the order they were put. A1 is
    // put first yet holds 1, because apple sorts ahead of pear and takes 0; A3 repeats the 1 of
    // A1. Numbers handed out before the sort would point at the wrong text.
    for (const char* cell : {"<c r=\"A1\" t=\"s\"><v>1</v></c>", "<c r=\"A2\" t=\"s\"><v>0</v></c>",
                             "<c r=\"A3\" t=\"s\"><v>1</v></c>", "<c r=\"A4\" t=\"s\"><v>2</v></c>"}) {
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell;
    }
}

TEST(Package, JapaneseTextInArialCellsIsWrittenInTheJapaneseFont)
{
    std::string folder = test_folder("arial");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // A1 and A2 share the Arial font and differ in script, which is what decides how each is
        // stored. A3 puts the same Japanese text without Arial; the checks below do not look for
        // its entry.
        ASSERT_EQ(BOKS_put_values(b, "A1=日本 A2=latin A1:A2.FONT.NAME=Arial A1.FONT.STYLE=BOLD A3=日本"), 0);
    });
    std::string sst = zip_entry(book, "xl/sharedStrings.xml");
    // The font change is carried by a run inside the shared string, not by the cell's style. The
    // run has to repeat the bold and the size 11, since a run's own properties replace those of
    // the cell.
    EXPECT_NE(sst.find("<si><r><rPr><b/><sz val=\"11\"/><rFont val=\"ＭＳ Ｐゴシック\"/><family val=\"3\"/>"
                       "<charset val=\"128\"/></rPr><t>日本</t></r><phoneticPr fontId=\"1\"/></si>"),
              std::string::npos)
        << sst;
    // Latin text in the same Arial cells opens directly with its t element, without a run.
    EXPECT_NE(sst.find("<si><t>latin</t>"), std::string::npos);
}

TEST(Package, RowsWrittenAfterSpillingKeepLaterCells)
{
    std::string folder = test_folder("spill_overlay");
    // The variable has to be in place before save_book opens the book and is removed after it
    // returns, because the environment is shared by the tests that run in the same process.
    setenv("BOKS_TEMP", folder.c_str(), 1);
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        // Rows above this number are spilled when written, so with 1 the first row to go is row 2,
        // the one this test uses.
        b->row_spill_start = 1;
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        ASSERT_EQ(BOKS_put_values(b, "A2=1 B2=2"), 0);
        // Row numbers count from 1 up to the sheet limit of 1048576. The values just outside both
        // ends are refused with -3, and the book must stay usable for the calls that follow.
        EXPECT_EQ(BOKS_write_row(b, 0), -3);
        EXPECT_EQ(BOKS_write_row(b, 1048577), -3);
        ASSERT_EQ(BOKS_write_row(b, 2), 0);
        // C2 arrives after row 2 was written out and A3 belongs to a row never passed to
        // BOKS_write_row. Both must reach the sheet: row 2 comes out once, with its span widened
        // to 1:3, and row 3 follows it directly.
        ASSERT_EQ(BOKS_put_values(b, "C2=3 A3=4"), 0);
    });
    unsetenv("BOKS_TEMP");
    std::string sheet = zip_entry(book, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<row r=\"2\" spans=\"1:3\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c>"
                         "<c r=\"C2\"><v>3</v></c></row><row r=\"3\" spans=\"1:1\"><c r=\"A3\"><v>4</v></c></row>"),
              std::string::npos)
        << sheet;
}

TEST(Package, RowsLongSpilledStillTakeLaterCellsAndHeights)
{
    std::string folder = test_folder("spill_blocks");
    setenv("BOKS_TEMP", folder.c_str(), 1);
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        b->row_spill_start = 1;
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // Each row is written as soon as it is filled. Row 2500 gets its height before that point,
        // while rows 1100 and 1500 are changed after all 3000 have been written, so both orders
        // are covered.
        for (int r = 1; r <= 3000; ++r) {
            std::string row = std::to_string(r);
            ASSERT_EQ(BOKS_put_values(b, ("A" + row + "=" + row).c_str()), 0);
            if (r == 2500) {
                ASSERT_EQ(BOKS_put_values(b, "2500.HEIGHT=30"), 0);
            }
            ASSERT_EQ(BOKS_write_row(b, r), 0);
        }
        // Rows whose records were let go once spilled take cells and heights as any row.
        ASSERT_EQ(BOKS_put_values(b, "C1100=x 1500.HEIGHT=20"), 0);
    });
    unsetenv("BOKS_TEMP");
    std::string sheet = zip_entry(book, "xl/worksheets/sheet1.xml");
    // The five rows are a late cell, a late height, a row left alone, a height set before writing,
    // and the last row with the closing tag right behind it, which shows that nothing trails after
    // row 3000.
    for (const char* row : {"<row r=\"1100\" spans=\"1:3\"><c r=\"A1100\"><v>1100</v></c><c r=\"C1100\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
                            "<row r=\"1500\" spans=\"1:1\"  ht=\"20.000000\" customHeight=\"1\"><c r=\"A1500\"><v>1500</v></c></row>",
                            "<row r=\"2048\" spans=\"1:1\"><c r=\"A2048\"><v>2048</v></c></row>",
                            "<row r=\"2500\" spans=\"1:1\"  ht=\"30.000000\" customHeight=\"1\"><c r=\"A2500\"><v>2500</v></c></row>",
                            "<row r=\"3000\" spans=\"1:1\"><c r=\"A3000\"><v>3000</v></c></row></sheetData>"}) {
        EXPECT_NE(sheet.find(row), std::string::npos) << row;
    }
    size_t rows = 0;
    // The space in the search text keeps longer tag names that begin with row out of the count.
    // The exact total catches a changed row that was written twice, as well as one that was
    // dropped.
    for (size_t at = sheet.find("<row "); at != std::string::npos; at = sheet.find("<row ", at + 1)) ++rows;
    EXPECT_EQ(rows, 3000u);
}

TEST(Package, CellsPutAfterARowOrColumnFormatTakeIt)
{
    std::string folder = test_folder("line_styles");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // The row and column formats are given while C3 and E1 do not exist yet, so the cells can
        // only get their style by taking it over from the line when they are created.
        ASSERT_EQ(BOKS_put_values(b, "3.FONT.STYLE=BOLD E.FONT.COLOR=RED C3=later E1=red"), 0);
    });
    std::string sheet = zip_entry(book, "xl/worksheets/sheet1.xml");
    std::string styles = zip_entry(book, "xl/styles.xml");
    // The s values are positions in the list of cell formats in styles.xml, 9 for the bold row and
    // 10 for the red column. Adding a built-in format ahead of them would shift both numbers and
    // the expectations below.
    EXPECT_NE(sheet.find("<row r=\"3\" spans=\"1:3\" s=\"9\" customFormat=\"1\"><c r=\"C3\" s=\"9\" t=\"s\">"),
              std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("<c r=\"E1\" s=\"10\" t=\"s\">"), std::string::npos);
    EXPECT_NE(sheet.find("<col min=\"5\" max=\"5\" width=\"8.980\" bestFit=\"1\"  style=\"10\" customWidth=\"1\"/>"),
              std::string::npos);
}

TEST(Package, ColumnRunsCoverEveryAllocatedColumn)
{
    std::string folder = test_folder("column_runs");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // D is never named, but E1 makes the columns up to E exist, so D needs an entry too. A to
        // C share one width and form the run 1 to 3; D and E share the default and form 4 to 5.
        ASSERT_EQ(BOKS_put_values(b, "A:C.WIDTH=20 E1=x"), 0);
    });
    std::string sheet = zip_entry(book, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<cols><col min=\"1\" max=\"3\" width=\"20.625\" bestFit=\"1\"  customWidth=\"1\"/>"
                         "<col min=\"4\" max=\"5\" width=\"8.980\" bestFit=\"1\"  customWidth=\"1\"/></cols>"),
              std::string::npos)
        << sheet;
}

TEST(Package, DestroyWritesNothing)
{
    std::string folder = test_folder("destroy");
    // When SAVE and DESTROY are given together, DESTROY wins and no file appears.
    for (const char* how : {"DESTROY", "", "SAVE DESTROY"}) {
        // A closed book takes no more items, so each pass needs a new one.
        auto book = std::make_unique<XLS_BOOK>();
        std::string option = "BOOK=\"" + folder + "/gone.xlsx\"";
        ASSERT_EQ(BOKS_open_book(book.get(), option.c_str()), 0);
        ASSERT_EQ(BOKS_open_sheet(book.get(), nullptr), 0);
        EXPECT_EQ(BOKS_close_book(book.get(), how), 0);
        EXPECT_FALSE(std::filesystem::exists(folder + "/gone.xlsx")) << how;
        // The closed book's object is still owned by the pointer here, so the call reaches a live
        // object and is answered with -9.
        EXPECT_EQ(BOKS_put_values(book.get(), "A1=1"), -9);
    }
}

TEST(Package, UnwritableOutputFailsWithAMessage)
{
    auto book = std::make_unique<XLS_BOOK>();
    // A folder that does not exist goes unnoticed on opening; the error surfaces only when closing
    // with SAVE tries to write the file.
    ASSERT_EQ(BOKS_open_book(book.get(), "BOOK=/nonexistent-folder/x.xlsx"), 0);
    EXPECT_EQ(BOKS_close_book(book.get(), "SAVE"), -103);
    // With a start position of 0, rfind can match only at the very beginning, so this asks that
    // the message starts with the code, not merely contains it.
    EXPECT_EQ(std::string(book->log.error_info).rfind("BOKS-03121", 0), 0u);
}

TEST(Readers, TypedValuesComeBackAsTheirTypes)
{
    std::string folder = test_folder("typing");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // Plain forms stand beside near misses: 1,234.50 and 1,23 differ in digit grouping, 2024
        // has a 29 February and 2023 has not, and 25:30 runs past a day. The 20-digit number
        // exceeds what a double holds exactly, and 1900/3/1 is the first day after the 29 February
        // 1900 that Excel's calendar wrongly counts.
        ASSERT_EQ(BOKS_put_values(b, "A1=123 A2=1,234.50 A3=1,23 A4=007 A5=12345678901234567890 A6='123 "
                                     "A7=\"=SUM(A1:A2)\" A8=2024/2/29 A9=2023/2/29 A10=1900/3/1 "
                                     "A11=\"2024/01/05 9:30:00\" A12=25:30 A13=50%"),
                  0);
    });
    check_in_readers("typing", book, folder);
}

TEST(Readers, FormattingComesBack)
{
    std::string folder = test_folder("styles");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Styled"), 0);
        // The doubled backslash in A6 passes a backslash and an n to the library, not a line feed;
        // turning them into one is left to the property language.
        ASSERT_EQ(BOKS_put_values(b, "A1=\"blue bold\" B1=also A1:B1.FONT.COLOR=BLUE A1:B1.FONT.STYLE=BOLD "
                                     "A2=fill A2.FILL.COLOR=YELLOW A3=edge A3.BORDER=thin A3.BORDER.BOTTOM=double "
                                     "A3.BORDER.COLOR=RED A4=1234.5 A4.FORMAT=カンマ小数点以下2 "
                                     "A5=2024/3/4 A5.FORMAT=年月日 A6=\"one\\ntwo\" A6.ALIGN=CENTER_CENTER "
                                     "C1=merged C1:D2.MERGE=TRUE A.WIDTH=30 2.HEIGHT=20"),
                  0)
            << b->log.error_info;
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=\"Second & more\""), 0);
        ASSERT_EQ(BOKS_put_values(b, "A1=x"), 0);
    });
    check_in_readers("styles", book, folder);
}

// Every number format word, and the other formatting kinds, in one book.
TEST(Readers, EveryFormattingKindOpensCleanly)
{
    std::string folder = test_folder("features");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=売上"), 0);
        ASSERT_EQ(BOKS_put_values(b, "A1=日本語の文字列 SHEET.FROZEN_SPLIT=B2 SHEET.TAB.COLOR=LIME ZOOM=150 "
                                     "PAPER.SIZE=A3 PAPER.ORIENTATION=横 PAPER.SCALE=80 PAPER.MARGIN.LEFT=2.54 "
                                     "SHEET.PROTECT=TRUE B3=open B3.UNPROTECT=TRUE B4=turned B4.DIRECTION=-45 "
                                     "B5=grad B5.FILL.GRADATION.KIND=HORIZONTAL B5.FILL.GRADATION.COLOR1=RED "
                                     "B6=diag B6.BORDER.DIAGONAL_UP=thin B7=struck B7.FONT.DECORATION=取り消し線 "
                                     "B8=mincho B8.FONT.NAME=明朝 11.NEWPAGE=TRUE C.NEWPAGE=TRUE "
                                     "B9=pattern B9.FILL.PATTERN.NAME=darkGrid B9.FILL.PATTERN.COLOR=#3366CC "
                                     "B10=small B10.SHRINK=TRUE B10.INDENT=2 B10.ROTATION=TRUE SHEET.HIDDEN_GRID=TRUE "
                                     "B11=sup B11.FONT.DECORATION=上付き B11.FONT.NAME=Arial B11.FONT.SIZE=14 "
                                     "B12=x B12.BORDER.LEFT=mediumDashDot B12.BORDER.LEFT.COLOR=NAVY"),
                  0)
            << b->log.error_info;
        // The braces clear every field first, so a run keeps zero or empty for whatever is not set
        // here.
        XLS_SST_STYLE rich{};
        std::strcpy(rich.mark, "XLS_SST_STYLE");
        std::strcpy(rich.delimiter, "|");
        rich.run_count = 2;
        rich.runs[0].style = 0x02;
        rich.runs[1].color = 11;
        std::strcpy(rich.runs[1].font_name, "Arial");
        // The four bars form two pairs, one around each styled piece and matching run_count of 2.
        // The first word stands outside the pairs.
        ASSERT_EQ(BOKS_put_cell(b, "A2", "普通|太字||赤|", &rich), 0);
        static const char* const words[] = {
            "小数点以下2", "パーセント小数点以下１", "カンマ小数点以下3", "コンマ", "数値", "赤括弧数値",
            "赤括弧数値カンマ", "赤数値", "赤マイナス", "△数値", "△数値カンマ", "▲数値", "▲数値カンマ",
            "円", "赤円", "赤円符号無", "括弧円", "赤括弧円", "空円", "会計", "日付", "YYYYMMDD", "日時",
            "日付時刻AMPM", "MMDD", "MDYY", "MMDDYY", "DMMM", "DMMMYY", "DDMMMYY", "MMMYY", "MMMMYY", "MMMMM",
            "MMMMMYY", "D", "DDD", "曜日", "月日", "年月", "年月日", "英和暦", "和暦", "HHMI", "時刻",
            "時分AMPM", "HHMISS", "時分秒", "時分秒AMPM", "電話番号", "郵便番号", "正負記号", "漢数字", "大字",
            "全角", "全角桁区切り", "標準", "括弧数値", "括弧数値カンマ", "パーセント"};
        int row = 1;
        // Every word gets a row of its own in column D and the same negative value with a
        // fraction, so formats with a separate form for negative numbers have it put to use.
        for (const char* word : words) {
            std::string cell = "D" + std::to_string(row++);
            std::string items = cell + "=-1234.5 " + cell + ".FORMAT=" + word;
            ASSERT_EQ(BOKS_put_values(b, items.c_str()), 0) << word;
        }
        // The hidden sheet comes second, after a visible one, as Excel needs at least one visible
        // sheet in a workbook.
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=隠し"), 0);
        ASSERT_EQ(BOKS_put_values(b, "SHEET.HIDDEN=TRUE A1=secret"), 0);
    });
    check_in_readers("features", book, folder);
}

// Items pieced together from the language's own words, applied and saved: whatever
// they made of the book, both readers open it.
TEST(Readers, PiecedTogetherItemsStillMakeACleanBook)
{
    std::string folder = test_folder("pieced");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        const char* const names[] = {"A1", "B2", "C3:D4", "E", "7", "Sheet2!A1", "'S&<>'!B1", "XFD1"};
        const char* const keys[] = {"", ".FONT.COLOR", ".FONT.STYLE", ".MERGE", ".FORMAT", ".BORDER", ".WIDTH",
                                    ".HEIGHT", ".FILL.COLOR", ".ALIGN", ".WRAP"};
        const char* const values[] = {"RED", "BOLD", "TRUE", "日付", "thin", "12", "\"<&>\"", "2024/2/29",
                                      "=A1+1", "'007", "CENTER", "\"_x0041_\"", "50%", "\"a\\nb\""};
        // Both sheet names come up here before the items below refer to them, one needing quotes
        // and XML escaping and one plain.
        ASSERT_EQ(BOKS_put_values(b, "SHEET.NAME=\"S&<>\" SHEET.NAME=Sheet2"), 0);
        // A fixed seed gives the same items on each run of a build, so a failure can be repeated.
        unsigned seed = 99;
        auto pick = [&](size_t n) {
            seed = seed * 1103515245 + 12345;
            // Unsigned arithmetic wraps by definition, and the upper bits are used because the low
            // bits of such a generator repeat after short cycles.
            return (seed >> 16) % n;
        };
        for (int i = 0; i < 400; ++i) {
            // The arguments 8, 11 and 14 are the lengths of the three arrays above. They must
            // change with the arrays, or new entries are never picked and removed ones are read
            // past the end.
            std::string item = std::string(names[pick(8)]) + keys[pick(11)] + "=" + values[pick(14)];
            // The result is left unchecked, since a mix such as 7.WIDTH=RED may well be refused.
            // What counts is that neither a refusal nor an odd success spoils the saved file.
            BOKS_put_values(b, item.c_str());
        }
    });
    check_in_readers("opens", book, folder);
}

TEST(Readers, ABookWithoutSheetsGetsThree)
{
    std::string folder = test_folder("no_sheets");
    // Nothing is put into the book, so its sheets must come from the library itself; a workbook
    // needs at least one to open.
    std::string book = save_book(folder, [](XLS_BOOK*) {});
    check_in_readers("empty", book, folder);
}

TEST(Readers, SpilledRowsAndOnDiskPartsComeBack)
{
    std::string folder = test_folder("large");
    setenv("BOKS_TEMP", folder.c_str(), 1);
    std::string book = save_book(
        folder,
        [](XLS_BOOK* b) {
            // Rows 1 to 100 stay in memory and 101 onwards are spilled, so one sheet mixes both
            // kinds.
            b->row_spill_start = 100;
            ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
            for (int r = 1; r <= 2000; ++r) {
                std::string row = std::to_string(r);
                ASSERT_EQ(BOKS_put_values(b, ("A" + row + "=" + row + " B" + row + "=\"text " + row + "\"").c_str()), 0);
                if (r == 1500) {
                    // This holds what careless writing would alter: a leading equals sign, a tag,
                    // text that already looks like an entity, quotes, a CR LF pair, a double space
                    // and a trailing space. Row 1500 lies above 100, so all of it passes through
                    // the spilled form.
                    const std::string awkward = "=1+1 <b>&amp; \"q\"\r\nnext  line ";
                    ASSERT_EQ(BOKS_put_literal(b, "C1500", awkward.c_str(), -1, BOKS_LITERAL_TEXT), 0);
                }
                ASSERT_EQ(BOKS_write_row(b, r), 0);
            }
        },
        "ON_DISK_THRESHOLD=4096");
    unsetenv("BOKS_TEMP");
    check_in_readers("large", book, folder);
    // Only rows kept in memory share their strings; spilled rows carry their own text.
    std::string strings = zip_entry(book, "xl/sharedStrings.xml");
    // Rows 100 and 101 sit on either side of the limit: the first must be found among the shared
    // strings, the second must be absent there and inline in the sheet.
    EXPECT_NE(strings.find("<t xml:space=\"preserve\">text 100</t>"), std::string::npos);
    EXPECT_EQ(strings.find("text 101<"), std::string::npos);
    EXPECT_NE(zip_entry(book, "xl/worksheets/sheet1.xml").find("<c r=\"B101\" t=\"inlineStr\"><is><t xml:space=\"preserve\">text 101</t></is></c>"),
              std::string::npos);
    // The work folder is gone once the book is closed.
    EXPECT_FALSE(std::filesystem::exists(folder + "/book"));
}

}  // namespace
