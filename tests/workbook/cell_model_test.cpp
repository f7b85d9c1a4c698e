// The cell and style model: value typing, names, the property language and its errors.
#include "book_fixture.h"

#include "core/console_text.h"

#include <cstring>

namespace {

// The library keeps its message in Shift-JIS even when the book's own character set is UTF-8, so
// it is converted before a test compares or prints it.
std::string message(book_fixture& b) { return sjis_to_utf8(b->log.error_info); }

// What one value should turn into. For dates and times whole is the day count and text the
// fraction of a day; for numbers text is the cleaned digits. An xf of -1 means that no format was
// assigned. For CELL_SHARED the fields whole and text are not compared.
struct typing_case {
    const char* value;
    int type;
    int whole;
    const char* text;
    int xf;
};

// A value becomes a number only if it is well formed as a whole. Commas must stand at thousands,
// so 1,234.50 is a decimal but 1,23 stays text. A plus sign and leading zeros are dropped, as 007
// becomes 7. Twenty digits stay text, and so does a date that does not exist, such as 2023/2/29.
TEST(CellTyping, ValuesBecomeTheirTypes)
{
    // Day 60 is left out, as Excel counts a 29 February 1900 that never was: 1900/2/28 is 59 and
    // 1900/3/1 is 61. Times past midnight carry into the day: 25:30 is one day and 1.5 / 24 =
    // 0.0625, and 23:60:60 is 86,460 seconds, one day and 60 / 86400 = 0.000694. In the same way
    // 24:00 on 2024/01/05 moves from day 45296 to 45297.
    const typing_case cases[] = {
        {"123", CELL_INTEGER, 0, "123", -1},
        {"1,234.50", CELL_DECIMAL, 0, "1234.50", -1},
        {"-1,234,567", CELL_INTEGER, 0, "-1234567", -1},
        {"007", CELL_INTEGER, 0, "7", -1},
        {"+5", CELL_INTEGER, 0, "5", -1},
        {"1,23", CELL_SHARED, 0, nullptr, -1},
        {"12345678901234567890", CELL_SHARED, 0, nullptr, -1},
        {"'123", CELL_SHARED, 0, nullptr, -1},
        {"=SUM(A1:A3)", CELL_FORMULA, 0, "SUM(A1:A3)", -1},
        {"2024/2/29", CELL_DATE, 45351, "", XF_DATE},
        {"2023/2/29", CELL_SHARED, 0, nullptr, -1},
        {"2024/13/05", CELL_SHARED, 0, nullptr, -1},
        {"1900/3/1", CELL_DATE, 61, "", XF_DATE},
        {"1900/2/28", CELL_DATE, 59, "", XF_DATE},
        {"1899/12/31", CELL_SHARED, 0, nullptr, -1},
        {"2024-01-05", CELL_DATE, 45296, "", XF_DATE},
        {"2024/01/05 10:30:00", CELL_DATETIME, 45296, "0.437500", XF_DATETIME},
        {"2024/01/05 9:30:00", CELL_DATETIME, 45296, "0.395833", XF_DATETIME},
        {"2024/01/05 9:30:00.5", CELL_SHARED, 0, nullptr, -1},
        {"25:30", CELL_TIME, 1, "0.062500", XF_TIME},
        {"10:15:30", CELL_TIME_SECONDS, 0, "0.427431", XF_ELAPSED},
        {"50%", CELL_PERCENT, 0, "0.500000", XF_PERCENT},
        {"2024/01/05 24:00", CELL_DATETIME, 45297, "0.000000", XF_DATETIME},
        {"23:60:60", CELL_TIME_SECONDS, 1, "0.000694", XF_ELAPSED},
        {"2024%", CELL_SHARED, 0, nullptr, -1},
        {"abc", CELL_SHARED, 0, nullptr, -1},
    };
    for (const typing_case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new book for each value, so that no strings or formats left by an earlier case can
        // affect the next.
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        ASSERT_EQ(BOKS_put_cell(b.get(), "B2", c.value, nullptr), 0);
        // Cell names count from 1 and the model from 0, so B2 is row 1, column 1.
        const bkt_cell& cell = b.cell(1, 1);
        EXPECT_EQ(cell.type, c.type);
        EXPECT_EQ(cell.xf, c.xf);
        if (c.type == CELL_SHARED) {
            const std::string& text = b->model->sst[cell.whole].text;
            // A leading apostrophe forces text and is not stored itself: '123 is kept as the text
            // 123, not as a number.
            EXPECT_EQ(text, c.value[0] == '\'' ? std::string(c.value + 1) : std::string(c.value));
        } else {
            EXPECT_EQ(cell.whole, c.whole);
            EXPECT_EQ(cell.text, c.text);
        }
    }
}

TEST(CellTyping, QuotesLineBreaksAndEmptyValues)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // Covers the syntax around a value: blanks beside the equals sign, quotes around a text with a
    // space, a doubled quote for one quote, and a backslash with n for a line break.
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=5 A2 = 5 A3=\"two words\" A4=\"say \"\"hi\"\"\" A5=\"a\\nb\""), 0);
    EXPECT_EQ(b.cell(0, 0).text, "5");
    EXPECT_EQ(b.cell(1, 0).text, "5");
    EXPECT_EQ(b->model->sst[b.cell(2, 0).whole].text, "two words");
    EXPECT_EQ(b->model->sst[b.cell(3, 0).whole].text, "say \"hi\"");
    // The two characters of the escape become a carriage return and a line feed, and the break
    // also sets bit 0x02 in the flags of the cell's format.
    EXPECT_EQ(b->model->sst[b.cell(4, 0).whole].text, "a\r\nb");
    EXPECT_TRUE(b->model->xfs[b.cell(4, 0).xf].flags & 0x02);
    // An empty value clears the cell, which held 5 until now, instead of storing an empty text.
    ASSERT_EQ(BOKS_put_cell(b.get(), "A1", "", nullptr), 0);
    EXPECT_EQ(b.cell(0, 0).type, CELL_EMPTY);
}

TEST(CellTyping, UniqueSharedStringsShareOneEntry)
{
    // Without the option each of the two equal texts gets its own entry; with UNIQUE_SST they
    // share one.
    for (bool unique : {false, true}) {
        book_fixture b(unique ? "CHARSET=UTF8 UNIQUE_SST=TRUE" : "CHARSET=UTF8");
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        ASSERT_EQ(BOKS_put_values(b.get(), "A1=same A2=same"), 0);
        EXPECT_EQ(b->model->sst.size(), unique ? 1u : 2u);
    }
}

TEST(CellTyping, VariablesAndSubstitutions)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_put_variable(b.get(), "who", "\"world\""), 0);
    // Variable names ignore case, so this replaces the value set as who, and $who gives earth
    // below.
    ASSERT_EQ(BOKS_put_variable(b.get(), "WHO", "earth"), 0);
    // A backslash keeps the dollar sign as plain text, and a name that is not defined stays as it
    // was written instead of causing an error.
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=$who A2=\\$who A3=$nothing_like_this"), 0);
    EXPECT_EQ(b->model->sst[b.cell(0, 0).whole].text, "earth");
    EXPECT_EQ(b->model->sst[b.cell(1, 0).whole].text, "$who");
    EXPECT_EQ(b->model->sst[b.cell(2, 0).whole].text, "$nothing_like_this");
    EXPECT_EQ(BOKS_put_variable(b.get(), std::string(81, 'x').c_str(), "v"), -1);
}

TEST(CellNames, BothWays)
{
    char out[32];
    // Columns are counted in letters without a zero, so the edges are where a letter is added: 702
    // = 26 * 26 + 26 is ZZ and 703 is AAA. The last column is XFD, 24 * 676 + 6 * 26 + 4 = 16384.
    const struct {
        int row, column;
        const char* name;
    } cases[] = {{1, 1, "A1"}, {1, 26, "Z1"}, {1, 27, "AA1"}, {1, 702, "ZZ1"}, {1, 703, "AAA1"},
                 {1048576, 16384, "XFD1048576"}};
    book_fixture b;
    for (const auto& c : cases) {
        ASSERT_EQ(BOKS_cell_name(c.row, c.column, out), 0);
        EXPECT_STREQ(out, c.name);
        int row = 0, column = 0;
        ASSERT_EQ(BOKS_is_cell(b.get(), c.name, &row, &column), 0);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    // One past the last row and one past the last column are refused, and XFE is that same column
    // 16385 seen from the name's side.
    EXPECT_EQ(BOKS_cell_name(1048577, 1, out), -3);
    EXPECT_EQ(BOKS_cell_name(1, 16385, out), -3);
    EXPECT_EQ(BOKS_is_cell(b.get(), "XFE1", nullptr, nullptr), -801);
    int r1, c1, r2, c2;
    EXPECT_EQ(BOKS_is_range(b.get(), "B2:$C$4", &r1, &c1, &r2, &c2), 0);
    // Results come as row, column, row, column, counted from 1, and dollar signs are ignored:
    // B2:$C$4 gives 2, 2, 4, 3.
    EXPECT_EQ((std::vector<int>{r1, c1, r2, c2}), (std::vector<int>{2, 2, 4, 3}));
    // A single cell does not count as a range.
    EXPECT_EQ(BOKS_is_range(b.get(), "B2", &r1, &c1, &r2, &c2), -3);
    ASSERT_EQ(BOKS_cell_range(1, 1, 2, 2, out), 0);
    EXPECT_STREQ(out, "A1:B2");
}

TEST(PropertyLanguage, ErrorsCarryTheirCodeAndMessage)
{
    // The return code is -3 throughout, so only the message number tells the errors apart. Among
    // them are a value given to a range, a merge of a single cell, a missing equals sign and
    // numbers outside their limits.
    const struct {
        const char* items;
        int code;
        const char* starts;
    } cases[] = {
        {"FOO=1", -3, "BOKS-02200"},
        {"A1:B2=1", -3, "BOKS-02100"},
        {"A1 5", -3, "BOKS-02303"},
        {"A1.FONT.COLOR=PINKISH", -3, "BOKS-02401"},
        {"A1.WIDTH=wide", -3, "BOKS-02302"},
        {"ZOOM=5", -3, "BOKS-02313"},
        {"A1.DIRECTION=91", -3, "BOKS-02314"},
        {"A1.ALIGN=SIDEWAYS", -3, "BOKS-02405"},
        {"A1.BORDER=wavy", -3, "BOKS-02408"},
        {"A1.FORMAT=nonsense", -3, "BOKS-02311"},
        {"A1.MERGE=TRUE", -3, "BOKS-02101"},
        {"1A.FONT.SIZE=3", -3, "BOKS-02300"},
        {"A.B.C.D.E.F.G=1", -3, "BOKS-02211"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        EXPECT_EQ(BOKS_put_values(b.get(), c.items), c.code);
        // The code stays readable from the book after the call, so a caller may ask for it later.
        EXPECT_EQ(BOKS_error_code(b.get()), c.code);
        EXPECT_EQ(message(b).rfind(c.starts, 0), 0u) << message(b);
    }
}

TEST(PropertyLanguage, KeywordsInEitherLanguageAndCase)
{
    for (const char* item : {"A.WIDTH=30", "a.width=30", "A.幅=30"}) {
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        ASSERT_EQ(BOKS_put_values(b.get(), item), 0) << item;
        // The width is stored with the same five eighths added as for automatic widths: (30 * 8 +
        // 5) / 8 = 30.625.
        EXPECT_DOUBLE_EQ(b.sheet().widths[0], 30.625);
    }
}

TEST(PropertyLanguage, SheetPrefixAppliesToThatSheetOnly)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=\"My Data\""), 0);
    ASSERT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=Other"), 0);
    // A sheet name with a space needs apostrophes before the exclamation mark.
    ASSERT_EQ(BOKS_put_values(b.get(), "'My Data'!B1=7"), 0);
    // The prefix holds for its item only: the value lands in the first sheet, but the second
    // remains current.
    EXPECT_EQ(b->sheet_index, 1);
    EXPECT_EQ(b->model->sheets[0].rows[0].cells[1].text, "7");
}

TEST(Styles, EqualFormatsAreInterned)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // A new book already has entries in both tables, so the checks count only what is added to
    // these sizes.
    size_t fonts = b->model->fonts.size(), xfs = b->model->xfs.size();
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=x B1=y A1.FONT.COLOR=BLUE B1.FONT.COLOR=BLUE"), 0);
    // Both cells ask for the same blue font, which adds one font and one format, and both cells
    // point to them.
    EXPECT_EQ(b->model->fonts.size(), fonts + 1);
    EXPECT_EQ(b->model->xfs.size(), xfs + 1);
    EXPECT_EQ(b.cell(0, 0).xf, b.cell(0, 1).xf);
    ASSERT_EQ(BOKS_put_values(b.get(), "A1:B1.FONT.STYLE=BOLD"), 0);
    // Bold is added to the blue font as a new entry, and the plain blue one stays in the table,
    // hence two more than at the start. The range again shares one format.
    EXPECT_EQ(b->model->fonts.size(), fonts + 2);
    EXPECT_EQ(b.cell(0, 0).xf, b.cell(0, 1).xf);
}

TEST(Styles, WholeColumnRangesFormatTheColumn)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // A range over all 1,048,576 rows is kept as a column style, not as a cell in every row; the
    // existing cell B1 takes the same format.
    ASSERT_EQ(BOKS_put_values(b.get(), "B1=x B1:B1048576.FONT.STYLE=BOLD"), 0);
    ASSERT_FALSE(b.sheet().col_style.empty());
    EXPECT_EQ(b.sheet().col_style[1], b.cell(0, 1).xf);
    // The same idea for whole rows: the fill goes into the style of rows 1 and 2. The row count
    // below also proves that the column format before it created no rows.
    ASSERT_EQ(BOKS_put_values(b.get(), "A1:XFD2.FILL.COLOR=RED"), 0);
    EXPECT_LE(b.sheet().rows.size(), 2u);
    EXPECT_GE(b.sheet().rows[1].style, 0);
    // B1 lies in both ranges and must show both: the red fill was added to its bold font and did
    // not replace it.
    const bkt_xf& xf = b->model->xfs[b.cell(0, 1).xf];
    EXPECT_EQ(b->model->fonts[xf.font].style, 2);
    EXPECT_EQ(b->model->fills[xf.fill].pattern, 1);
}

TEST(Styles, TheFontTableStopsAt512)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    int rc = 0;
    // The sizes run 100.25, 100.5, 100.75 and so on, so each pass needs a font not seen before.
    // The bound of 600 is above the limit of 512 and only ends the loop if no call fails.
    for (int size = 1; rc == 0 && size < 600; ++size) {
        rc = BOKS_put_values(b.get(), ("A1.FONT.SIZE=" + std::to_string(size * 0.25 + 100)).c_str());
    }
    EXPECT_EQ(rc, -909);
    // The table is exactly full: the font that did not fit was refused before being added.
    EXPECT_EQ(b->model->fonts.size(), 512u);
    EXPECT_EQ(message(b), "BOKS-03008 (\"Font Style\")の数が制限(512)を超えました。");
}

TEST(Styles, DatesInGeneralFormattedCellsGetADateFormat)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // The order counts: A1 is formatted before it gets its date, and B1 is made a text cell before
    // 0012 arrives, which would otherwise be typed as the number 12.
    ASSERT_EQ(BOKS_put_values(b.get(), "A1.FONT.STYLE=BOLD A1=2024/1/5 B1.FORMAT=文字列 B1=0012"), 0);
    const bkt_xf& xf = b->model->xfs[b.cell(0, 0).xf];
    // Built-in format 14 is the short date. It is put on top of the cell's format, so the bold
    // font set earlier remains.
    EXPECT_EQ(xf.builtin, 14);
    EXPECT_EQ(b->model->fonts[xf.font].style, 2);
    EXPECT_EQ(b.cell(0, 1).type, CELL_TEXT);
    EXPECT_EQ(b.cell(0, 1).text, "0012");
    // A cell that already holds a date cannot be turned into a text cell afterwards.
    EXPECT_EQ(BOKS_put_values(b.get(), "A1.FORMAT=文字列"), -3);
}

TEST(Books, GuardMarksProtectEveryCall)
{
    book_fixture b;
    // The structure begins and ends with a mark starting XLS_BOOK, so damage to either shows that
    // memory was overwritten or that this is no book. Each mark is broken alone, to prove that
    // both are looked at.
    b->sign[0] = 'x';
    EXPECT_EQ(BOKS_open_sheet(b.get(), nullptr), -9);
    EXPECT_EQ(BOKS_put_values(b.get(), "A1=1"), -9);
    b->sign[0] = 'X';
    b->term[3] = '?';
    EXPECT_EQ(BOKS_sheet_num(b.get()), -9);
    EXPECT_EQ(message(b), "BOKS-03901 XLS_BOOK構造体の終端が不正です。");
    // Mended so that the fixture's destructor hands an intact book to BOKS_free_book.
    b->term[3] = '_';
}

TEST(Books, OpeningAnOpenBookAgainStartsItAfresh)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_open_book(b.get(), "CHARSET=UTF8"), 0);  // the sanitizer build reports a leak otherwise
    // Nothing of the earlier book is left: the sheet opened before is gone.
    EXPECT_EQ(BOKS_sheet_num(b.get()), 0);
}

TEST(Books, OpenOptionsAreChecked)
{
    const struct {
        const char* option;
        int code;
        const char* starts;
    } cases[] = {
        {"MODE=READ", -3, "BOKS-00903"},
        {"MODE=SIDEWAYS", -3, "BOKS-02200"},
        {"VERSION=3.0.0.0", -1, "BOKS-00901"},
        {"XLS_BOOK=100", -1, "BOKS-00902"},
    };
    for (const auto& c : cases) {
        // A bare structure instead of the fixture, whose constructor expects the opening to
        // succeed.
        auto book = std::make_unique<XLS_BOOK>();
        // A bad mode gives -3, while a version or structure size that does not suit gives -1.
        EXPECT_EQ(BOKS_open_book(book.get(), c.option), c.code) << c.option;
        EXPECT_EQ(sjis_to_utf8(book->log.error_info).rfind(c.starts, 0), 0u) << c.option;
    }
}

TEST(Books, SheetsOpenSelectAndRefuse)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=One"), 0);
    // Without a name the sheet is called after its position, so the second one becomes Sheet2.
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    EXPECT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=One"), -5);
    // Opening an existing name fails with -5 but still makes that sheet current, so the caller can
    // go on with it.
    EXPECT_EQ(b->sheet_index, 0);
    EXPECT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=Missing MODE=READ"), -801);
    // A name of 94 characters is refused outright, not shortened.
    EXPECT_EQ(BOKS_open_sheet(b.get(), ("SHEET_NAME=" + std::string(94, 'n')).c_str()), -909);
    char name[128];
    ASSERT_EQ(BOKS_sheet_name(b.get(), 1, name), 0);
    EXPECT_STREQ(name, "Sheet2");
    EXPECT_EQ(BOKS_sheet_name(b.get(), 5, name), -801);
    EXPECT_EQ(BOKS_open_sheet2(b.get(), 2), -801);
    // Two sheets remain: none of the refused calls has added one.
    EXPECT_EQ(BOKS_sheet_num(b.get()), 2);
}

TEST(Books, HelpNamesTheReleaseAndTheSections)
{
    // The help goes straight to standard output, so it has to be captured to be compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(BOKS_help(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    if (out.find("■") == std::string::npos) {
        out = sjis_to_utf8(out);  // a console that is not UTF-8 gets Shift-JIS
    }
    EXPECT_EQ(out.rfind("BOKS Workbook Library: Release 4.0.0.0\n" + std::string(76, '-') + "\n", 0), 0u) << out;
    for (const char* part : {"■色", "■フォント", "■配置", "■書式", "■罫線", "■塗りつぶし", "■その他", "■グラフ",
                             "■ブック", "■シート", "■印刷/表示", "■変数", "$SYSDATE      現在日付"}) {
        EXPECT_NE(out.find(part), std::string::npos) << part;
    }
}

TEST(Books, NumbersOfTheCurrentSheet)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // C2 and A4 leave gaps on purpose. The row count is the last row used, 4; the second row,
    // index 1, reaches column 3; the empty first row, index 0, has 0 columns.
    ASSERT_EQ(BOKS_put_values(b.get(), "C2=1 A4=x"), 0);
    EXPECT_EQ(BOKS_row_num(b.get()), 4);
    EXPECT_EQ(BOKS_column_num(b.get(), 1), 3);
    EXPECT_EQ(BOKS_column_num(b.get(), 0), 0);
    char version[16];
    ASSERT_EQ(BOKS_version(b.get(), version), 0);
    EXPECT_STREQ(version, "4.0.0.0");
}

}  // namespace

namespace {

// Strings pieced together from the language's own characters and words: every call must
// come back with 0 or a failure code and leave the book usable.
TEST(PropertyLanguage, PiecedTogetherStringsNeverBreakTheBook)
{
    // The pieces include a byte that is not valid UTF-8, unbalanced quotes and the last cell of a
    // sheet, next to ordinary keywords and values.
    const char* const pieces[] = {"A1", "=", "\"", "'", "!", ".", "FONT", "COLOR", "WIDTH", "BLUE", " ", "\n",
                                  "B2:C3", "$", "\\n", "日本", "\xFF", "2024/2/29", "1,234", "%", ":", "**",
                                  "SHEET.NAME", "MERGE", "TRUE", "FORMAT", "カンマ", "XFD1048576", "''", "\"\""};
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // A fixed seed makes the strings the same on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps round, which the generator relies on.
    unsigned seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int count = 1 + round % 9;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245 + 12345;
            // The upper bits are used because the low bits of such a generator repeat after very
            // few steps.
            text += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        // The same book serves for all 3,000 rounds, so damage done by one string can show in a
        // later one.
        int rc = BOKS_put_values(b.get(), text.c_str());
        EXPECT_LE(rc, 0) << text;
        // A successful call must also reset the stored code to 0, or the failure of an earlier
        // round would still be seen here.
        EXPECT_EQ(BOKS_error_code(b.get()), rc);
    }
    EXPECT_GE(BOKS_sheet_num(b.get()), 1);
}

}  // namespace
