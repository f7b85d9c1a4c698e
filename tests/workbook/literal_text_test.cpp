// Values put as they stand: UTF-8 text of any script arrives unchanged, nothing of the
// property language applies, and text that is not UTF-8 is refused.
#include "book_fixture.h"

#include <cstdlib>

namespace {

struct literal_case {
    const char* value;
    int mode;
    int type;
    const char* stored;  // shared string, or the cell's own text for numbers and dates
};

TEST(LiteralValues, StandAsGiven)
{
    setenv("QL_LITERAL_PROBE", "leaked", 1);
    const literal_case cases[] = {
        {"한국어 텍스트", BOKS_LITERAL_TEXT, CELL_SHARED, "한국어 텍스트"},
        {"Ça coûte 5 €", BOKS_LITERAL_TEXT, CELL_SHARED, "Ça coûte 5 €"},
        {"中文𠀋", BOKS_LITERAL_TEXT, CELL_SHARED, "中文𠀋"},
        {"007", BOKS_LITERAL_TEXT, CELL_SHARED, "007"},
        {"=1+2", BOKS_LITERAL_TEXT, CELL_SHARED, "=1+2"},
        {"$QL_LITERAL_PROBE", BOKS_LITERAL_TEXT, CELL_SHARED, "$QL_LITERAL_PROBE"},
        {"\"quoted\"", BOKS_LITERAL_TEXT, CELL_SHARED, "\"quoted\""},
        {"C:\\new\\\\x", BOKS_LITERAL_TEXT, CELL_SHARED, "C:\\new\\\\x"},
        {"'apostrophe", BOKS_LITERAL_TYPED, CELL_SHARED, "'apostrophe"},
        {"=SUM(A1)", BOKS_LITERAL_TYPED, CELL_SHARED, "=SUM(A1)"},
        {"$QL_LITERAL_PROBE", BOKS_LITERAL_TYPED, CELL_SHARED, "$QL_LITERAL_PROBE"},
        {"-12.50", BOKS_LITERAL_TYPED, CELL_DECIMAL, "-12.50"},
        {"2024/01/05 10:30:00", BOKS_LITERAL_TYPED, CELL_DATETIME, "0.437500"},
    };
    for (const literal_case& c : cases) {
        SCOPED_TRACE(c.value);
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        ASSERT_EQ(BOKS_put_literal(b.get(), "C3", c.value, -1, c.mode), 0);
        const bkt_cell& cell = b.cell(2, 2);
        ASSERT_EQ(cell.type, c.type);
        if (c.type == CELL_SHARED) {
            EXPECT_EQ(b->model->sst[cell.whole].text, c.stored);
        } else {
            EXPECT_EQ(cell.text, c.stored);
        }
    }
    unsetenv("QL_LITERAL_PROBE");
}

TEST(LiteralValues, LengthLineFeedsAndRefusals)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // A length takes bytes past a zero byte's place and stops before the rest.
    ASSERT_EQ(BOKS_put_literal(b.get(), "A1", "abcdef", 3, BOKS_LITERAL_TEXT), 0);
    EXPECT_EQ(b->model->sst[b.cell(0, 0).whole].text, "abc");
    // A line feed wraps the cell; the text keeps it.
    ASSERT_EQ(BOKS_put_literal(b.get(), "A2", "one\ntwo", -1, BOKS_LITERAL_TEXT), 0);
    EXPECT_EQ(b->model->sst[b.cell(1, 0).whole].text, "one\ntwo");
    EXPECT_NE(b.cell(1, 0).xf, -1);

    const char* broken[] = {"\xE3\x81", "\xC0\xAF", "\xED\xA0\x80", "a\x80z", "\xF4\x90\x80\x80"};
    for (const char* text : broken) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_EQ(BOKS_put_literal(b.get(), "B1", text, -1, BOKS_LITERAL_TEXT), -3);
        EXPECT_NE(std::string(b->log.error_info).find("BOKS-02304"), std::string::npos);
    }
    std::string too_long(XLS_CELL_LEN + 1, 'x');
    EXPECT_EQ(BOKS_put_literal(b.get(), "B1", too_long.c_str(), -1, BOKS_LITERAL_TEXT), -909);
    EXPECT_EQ(BOKS_put_literal(b.get(), "not a cell", "x", -1, BOKS_LITERAL_TEXT), -3);
}

// A Shift-JIS caller's text is converted like every other argument.
TEST(LiteralValues, ShiftJisCallerConverted)
{
    book_fixture b("");
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_put_literal(b.get(), "A1", "\x93\xfa\x96\x7b", -1, BOKS_LITERAL_TEXT), 0);
    EXPECT_EQ(b->model->sst[b.cell(0, 0).whole].text, "日本");
}

}  // namespace
