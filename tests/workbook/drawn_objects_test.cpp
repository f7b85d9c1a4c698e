// Charts of every kind, comments, form controls and shapes: read back by two readers,
// and the charts' limits.
#include "book_fixture.h"

#include "core/console_text.h"

namespace {

// The log is in Shift-JIS, while the expected messages in this file are UTF-8 literals, so it must
// be converted before comparing.
std::string message(XLS_BOOK* b) { return sjis_to_utf8(b->log.error_info); }

// The order matters: the test below picks out positions 0, 1, 2, 14, 18 and 20 for extra settings.
// Insert a kind in the middle and those settings move to another chart. The names go into the
// items exactly as spelled here, some English and some Japanese.
const char* const kinds[] = {"LINE", "3D折れ線", "BAR", "BAR_3D_VERITICAL", "円柱", "BAR_CONE", "BAR_PYRAMLID",
                             "横棒", "BAR_3D_HORIZONTAL", "BAR_CYLINDER_HORIZONTAL", "円錐横棒",
                             "BAR_PYRAMLID_HORIZONTAL", "AREA", "AREA_3D", "円", "PIE_3D", "SCATTER", "CONTOUR",
                             "STOCK", "ドーナツ", "RADAR"};

TEST(DrawnObjects, EveryChartKindReadsBack)
{
    std::string folder = test_folder("charts");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Charts"), 0);
        ASSERT_EQ(BOKS_put_values(b, "A1=月 B1=売上 C1=原価 D1=終値 A2=1月 A3=2月 A4=3月 A5=4月 A6=5月 "
                                     "B2=10 B3=20 B4=15 B5=30 B6=25 C2=5 C3=8 C4=7 C5=12 C6=11 D2=7 D3=12 D4=9 D5=20 D6=18"),
                  0);
        // The bound repeats the length of `kinds`; a kind added there is not tested until this
        // number grows too.
        for (int i = 0; i < 21; ++i) {
            std::string n = std::to_string(i + 1);
            // A stock chart needs more series than the others. Column D gives it a third one, the
            // closing price, beside the two in B and C; the limits test shows STOCK refused on
            // A1:B2.
            std::string range = i == 18 ? "A1:D6" : "A1:C6";
            std::string extra;
            if (i == 0) extra = " TRENDLINE=TRUE 近似曲線.タイプ=対数 FORWARD=2";
            if (i == 1) extra = " 3D_ROTATE_X=30 3D角度Y=40 3D_DEPTH=150 3D_PERSPECTIVE=30";
            if (i == 20) extra = " LEGEND=FALSE";
            // CHART items without a cell range set defaults for charts put afterwards, so they
            // must come before the chart item.
            if (i == 2) {
                ASSERT_EQ(BOKS_put_values(b, "CHART.GAP_WIDTH=80 グラフ.凡例.表示位置=下 CHART.MAX=100 CHART.MIN=0 "
                                             "CHART.MAJOR_UNIT=25 CHART.LOCATION=E1:J12 CHART.STYLE=26"),
                          0);
            }
            if (i == 14) {
                ASSERT_EQ(BOKS_put_values(b, "グラフ.データラベル=パーセンテージ"), 0);
            }
            // For i=2 this builds `A1:C6.CHART="BAR TITLE=グラフ3"`. The quotes keep the kind and its
            // options together as one value.
            std::string item = range + ".CHART=\"" + kinds[i] + " TITLE=グラフ" + n + extra + "\"";
            ASSERT_EQ(BOKS_put_values(b, item.c_str()), 0) << item << ": " << message(b);
            // Without the reset, the bar chart's axis limits and location, or the pie's percentage
            // labels, would carry over to the charts that follow.
            if (i == 2 || i == 14) {
                ASSERT_EQ(BOKS_put_values(b, "CHART.RESET=TRUE"), 0);
            }
        }
    });
    check_in_readers("charts", book, folder);
}

TEST(DrawnObjects, ChartsAreRefusedBeyondTheirLimits)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // IW is column 257 and A40000 is row 40000, so the two oversized ranges below end at cells in
    // use. They exceed the limits of 255 series and 32000 points; A1:B40000 is only two columns
    // wide, so it meets the second limit and not the first.
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=1 B1=2 C1=3 A2=4 B2=5 C2=6 IW1=1 A40000=1"), 0);
    struct {
        const char* items;
        const char* message;
    } cases[] = {
        {"A1:C2.CHART=HISTOGRAM", "BOKS-02430"},
        {"A1:C2.CHART=\"PIE TRENDLINE=TRUE\"",
         "BOKS-02430 グラフ(GRAPH)の指定内容が不正です(\"近似曲線(TRENDLINE)は折れ線(LINE)と縦棒(BAR)以外のグラフに指定できません\")。"},
        {"A1:C2.CHART=\"BAR COLOR=RED\"", "BOKS-02430"},
        {"A1:C2.CHART=\"BAR 3D_ROTATE_X=120\"", "BOKS-02430"},
        {"A1:B2.CHART=STOCK", "BOKS-02430"},
        {"A1.CHART=BAR", "BOKS-02101"},
        {"A1:IW300.CHART=LINE", "BOKS-02431 グラフ(GRAPH)の最大系統数を超えました(255)。"},
        {"A1:B40000.CHART=LINE", "BOKS-02432 グラフ(GRAPH)の最大データ要素数を超えました(32000)。"},
        {"CHART.LEGEND.POSITION=MIDDLE", "BOKS-02430"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BOKS_put_values(b.get(), c.items), -3) << c.items;
        // The comparison is by prefix, so a case can give just the code or the full text when the
        // wording matters.
        EXPECT_EQ(message(b.get()).rfind(c.message, 0), 0u) << c.items << ": " << message(b.get());
    }
    // A refused chart must leave nothing in the model, or a later save would write it.
    EXPECT_TRUE(b->model->charts.empty());
}

TEST(DrawnObjects, CommentsControlsAndShapesReadBack)
{
    std::string folder = test_folder("notes");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Notes"), 0);
        // `\\n` reaches the library as a backslash and an n, not as a line feed. The comment `<&>`
        // consists of characters that XML reserves, so it reads back correctly only if it is
        // escaped on writing.
        ASSERT_EQ(BOKS_put_values(b, "BOOK.CREATOR=作成者 A1=note A1.COMMENT=一行目\\n二行目 C3.コメント=\"<&>\" "
                                     "A10:B11.CONTROL=\"RADIO 選択肢\" C10:C11.CONTROL=SPIN D10:D11.CONTROL=SCROLL "
                                     "E10:F10.CONTROL=\"DROP A1:A5\" G10:H14.フォームコントロール=\"リストボックス A1:A5\" "
                                     "A16:D20.CONTROL=\"GBOX 枠\" E1:F3.SHAPE=RECT G1:H3.図形=\"楕円 こんにちは\" "
                                     "I1:J3.SHAPE=HEART K1:L3.SHAPE=STAR5 M1:N3.SHAPE=\"FLOWCHART_PROCESS 処理\""),
                  0)
            << message(b);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Second"), 0);
        ASSERT_EQ(BOKS_put_values(b, "A1=x A1.COMMENT=second B1:C2.SHAPE=MOON"), 0);
    });
    check_in_readers("notes", book, folder);
    // The second sheet's comments take the second parts, its VML shapes ids of their own.
    EXPECT_NE(zip_entry(book, "xl/drawings/vmlDrawing2.vml").find("_x0000_s2049"), std::string::npos);
    EXPECT_NE(zip_entry(book, "xl/comments2.xml").find("second"), std::string::npos);
}

}  // namespace

namespace {

// Sheets written in reverse order keep their charts and the cells the charts show.
TEST(DrawnObjects, ChartsFollowTheirSheetInReverseOrder)
{
    std::string folder = test_folder("charts_reversed");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Data"), 0);
        // The order is set while Data is the only sheet; it still applies to the sheet opened
        // after it.
        ASSERT_EQ(BOKS_put_values(b, "A1=x B1=y A2=1 B2=2 A3=3 B3=4 A1:B3.CHART=SCATTER SHEET.ORDER=DESC"), 0);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Empty"), 0);
    });
    std::string chart = zip_entry(book, "xl/charts/chart1.xml");
    // Row 1 holds the series names, so the values start at B2. The apostrophes around the sheet
    // name are escaped in the part.
    EXPECT_NE(chart.find("<c:f>&apos;Data&apos;!$B$2:$B$3</c:f>"), std::string::npos) << chart;
    // 4 is the value of B3, stored in the chart beside the reference.
    EXPECT_NE(chart.find("<c:v>4</c:v>"), std::string::npos);
    // Reversed, Data is written as sheet2.xml and the empty sheet as sheet1.xml, so the drawing
    // must be in the second and absent from the first.
    EXPECT_NE(zip_entry(book, "xl/worksheets/sheet2.xml").find("<drawing r:id="), std::string::npos);
    EXPECT_EQ(zip_entry(book, "xl/worksheets/sheet1.xml").find("<drawing r:id="), std::string::npos);
}

}  // namespace
