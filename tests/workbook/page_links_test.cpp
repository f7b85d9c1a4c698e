// Hyperlinks, page headers and footers, and protection passwords.
#include "book_fixture.h"

#include "core/console_text.h"
#include "workbook/passwords.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Exercises links, page texts, passwords, tables, validation rules and sparklines through the
// BOKS_ calls. Tests that save a book fill it in a lambda given to save_book, then pass the
// resulting path to check_in_readers and search the package's XML. Tests of refusals keep one
// book_fixture open, so their cases run in order on the same book, and compare return codes with
// the text left in error_info. That text is Shift_JIS and must be converted to UTF-8 before it can
// match the literals here.
std::string message(XLS_BOOK* b) { return sjis_to_utf8(b->log.error_info); }

TEST(LinksAndPages, ReadBackThroughTwoReaders)
{
    std::string folder = test_folder("links_pages");
    // A failing ASSERT_ returns from this lambda only, not from the test, and the macro compiles
    // here because the lambda returns void.
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Links"), 0);
        // The sheet password is exactly 16 bytes, the longest accepted. Keywords and header fields
        // appear in both English and Japanese spellings, and the left header has a bare ampersand,
        // which header codes and XML both treat as special.
        ASSERT_EQ(BOKS_put_values(b, "A1=home A2=mail A3=place A4=book B5=5 BOOK.CREATOR=作成者 "
                                     "BOOK.WRITE_PASSWORD=w SHEET.PASSWORD=Secret-16chars.. "
                                     "SHEET.HEADER.LEFT=\"&[PATH]&[ファイル名] & more\" "
                                     "SHEET.HEADER.LEFT.FONT.NAME=明朝 SHEET.HEADER.LEFT.FONT.STYLE=BOLD_ITALIC "
                                     "SHEET.HEADER.LEFT.FONT.SIZE=14 SHEET.HEADER.LEFT.FONT.COLOR=RED "
                                     "SHEET.HEADER.CENTER=&[SHEET_NAME] シート.ヘッダー.右=\"&[ページ番号] / &[PAGE_TOTAL]\" "
                                     "SHEET.FOOTER.LEFT=\"&[DATE] &[時刻]\" SHEET.FOOTER.RIGHT=&[シート名]&[page_no]"),
                  0)
            << message(b);
        ASSERT_EQ(BOKS_external_hyperlink(b, "A1", "https://example.com/a?b=1&c=2"), 0);
        ASSERT_EQ(BOKS_external_hyperlink(b, "A2", "someone@example.com"), 0);
        // The target sheet is created two calls later, so a link may name a sheet that does not
        // exist yet. Its space and apostrophe need quoting in a reference: 'Other ''s'!B2.
        ASSERT_EQ(BOKS_sheet_hyperlink(b, "A3", "Other 's", "B2"), 0);
        // B5 was the last cell filled, so with $ROWNUM at 5 the address becomes A4, the cell
        // holding "book".
        ASSERT_EQ(BOKS_book_hyperlink(b, "A{$ROWNUM-1}", "other.xlsx", "Data", "C3:D4"), 0) << message(b);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=\"Other 's\""), 0);
    });
    check_in_readers("links", book, folder);
    // Links take relationships ahead of the printer settings, which the page setup names.
    std::string rels = zip_entry(book, "xl/worksheets/_rels/sheet1.xml.rels");
    // Three links point outside the book (A1, A2 and A4) and take rId1 to rId3, which leaves rId4.
    // The link in A3 stays inside the book and needs no relationship.
    EXPECT_NE(rels.find("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings\""),
              std::string::npos) << rels;
    EXPECT_NE(zip_entry(book, "xl/worksheets/sheet1.xml").find("verticalDpi=\"200\" r:id=\"rId4\"/>"), std::string::npos);
}

TEST(LinksAndPages, LinksNeedAUsedCellAndATarget)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=x B2=y"), 0);
    std::string long_name(94, 's');
    // C1 and A9 are well-formed addresses without a cell behind them, while A0 and "nowhere" are
    // no cell addresses at all and get BOKS-02300. The sheet name of 94 bytes is one over the
    // limit of 93 and has its own code, -909.
    struct {
        std::function<int()> call;
        int rc;
        const char* message;  // how the message starts; "" when none is set
    } cases[] = {
        {[&] { return BOKS_external_hyperlink(b.get(), "C1", "https://x"); }, -3, ""},  // beyond the row's cells
        {[&] { return BOKS_external_hyperlink(b.get(), "A9", "https://x"); }, -3, ""},  // beyond the used rows
        {[&] { return BOKS_external_hyperlink(b.get(), "A0", "https://x"); }, -3, "BOKS-02300"},
        {[&] { return BOKS_sheet_hyperlink(b.get(), "A1", long_name.c_str(), "A1"); }, -909,
         "BOKS-03009 バッファサイズ(93)オーバー(\"bkt_set_hyperlink() XLS_SHEET_LEN\")"},
        {[&] { return BOKS_sheet_hyperlink(b.get(), "B2", "S", "nowhere"); }, -3, "BOKS-02300"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Cleared each round, since a call that sets no message would otherwise be judged by the
        // text of the case before it.
        b->log.error_info[0] = '\0';
        EXPECT_EQ(cases[i].call(), cases[i].rc) << i;
        EXPECT_EQ(message(b.get()).rfind(cases[i].message, 0), 0u) << i << ": " << message(b.get());
        EXPECT_EQ(BOKS_error_code(b.get()), cases[i].rc) << i;
    }
    // A1 and B2 are used cells, so this also shows that a bad target leaves no half-made link on a
    // valid cell.
    EXPECT_TRUE(b.sheet().links.empty());
}

TEST(Passwords, LegacyHash)
{
    // Values the file format's readers compute for these passwords.
    EXPECT_EQ(bkt_password_hash(""), "CE4B");
    // Can be followed by hand: 0x61 shifted left one bit is 0xC2, xor the length 1 is 0xC3, xor
    // 0xCE4B is 0xCE88.
    EXPECT_EQ(bkt_password_hash("a"), "CE88");
    EXPECT_EQ(bkt_password_hash("password"), "83AF");
    EXPECT_EQ(bkt_password_hash("0123456789abcdef"), "B717");
}

TEST(Passwords, LimitsAndMessagesNeverShowThePassword)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    // The first password has 17 bytes, one too many; the second is short enough but not
    // single-byte.
    struct {
        const char* items;
        const char* message;
    } cases[] = {
        {"SHEET.PASSWORD=seventeen-chars-x", "BOKS-02210 キーワードが長すぎます(\"SHEET.PASSWORD\")。最大長は(16)バイトです。"},
        {"BOOK.WRITE_PASSWORD=パス", "BOKS-02624 ブック.書込パスワード(BOOK.WRITE_PASSWORD)にマルチバイト文字を含めることはできません。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BOKS_put_values(b.get(), c.items), -3);
        // Compares the whole message, not just its start, so a password added anywhere in it would
        // fail the test.
        EXPECT_EQ(message(b.get()), c.message);
    }
}

TEST(Passwords, TheDebugLogShowsNoPassword)
{
    std::string folder = test_folder("password_log");
    const char* old = std::getenv("TEMP");
    // The text is copied because setenv may invalidate the pointer getenv returned; afterwards the
    // pointer only tells whether TEMP was set at all.
    std::string saved = old != nullptr ? old : "";
    setenv("TEMP", folder.c_str(), 1);
    // The temporary stream closes at the end of this statement, so the switch file is complete
    // before the book is created. TEMP must already point to the folder by then.
    std::ofstream(folder + "/BKTswitch.txt") << "on";
    {
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        // The quoted password contains a space, so masking must run to the closing quote; stopping
        // at the space would leave "Sesame" in the log. The other two cover the Japanese keyword
        // and a sheet prefix.
        ASSERT_EQ(BOKS_put_values(b.get(), "A1=1 SHEET.PASSWORD=\"Open Sesame\" シート.パスワード=tiger "
                                           "Sheet1!BOOK.WRITE_PASSWORD=lion"), 0);
        // The return code is left unchecked, as only the log matters here: "bear" must not reach
        // it even though the item cannot be split into keyword and value.
        BOKS_put_values(b.get(), "A2=2 SHEET.PASSWORD bear");  // no "=": not taken apart
    }
    std::filesystem::remove(folder + "/BKTswitch.txt");
    if (old != nullptr) setenv("TEMP", saved.c_str(), 1); else unsetenv("TEMP");
    std::ifstream in(folder + "/BKTdebug.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("BOKS_put_values() ENTRY |A1=1 SHEET.PASSWORD=**** シート.パスワード=**** "
                       "Sheet1!BOOK.WRITE_PASSWORD=****|"), std::string::npos) << log;
    for (const char* secret : {"Sesame", "tiger", "lion", "bear"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace

namespace {

TEST(SheetObjects, TablesRulesAndSparklinesReadBack)
{
    std::string folder = test_folder("sheet_objects");
    std::string book = save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Objects"), 0);
        // The first table has the heading 名前 twice, and the second has an empty heading in E1 and
        // a number in F1, although table columns need unique text names. The validation list holds
        // quotes of its own.
        ASSERT_EQ(BOKS_put_values(b, "A1=名前 B1=値 C1=名前 A2=a B2=1 C2=x A3=b B3=2 A4=c B4=3 "
                                     "A1:C4.TABLE=TableStyleMedium2 E1:F3.テーブル=淡色9 F1=2024 "
                                     "H1:H5.VALIDATION=\"LIST 赤,青,\"\"黄\"\"\" I1:I5.VALIDATION=\"WHOLE 1 10\" "
                                     "J1.入力規則=\"小数点数 0.5\" K1:K3.VALIDATION=\"DATE 2024/1/1 2024/12/31\" "
                                     "L1.VALIDATION=\"TIME 9:00 18:00\" B2:B4.DATA_BAR=TRUE M1:M9.データバー=RED "
                                     "B5.SPARKLINE=B2:B4 D2.スパークライン=\"縦棒 A2:C2\""),
                  0)
            << sjis_to_utf8(b->log.error_info);
    });
    check_in_readers("objects", book, folder);
    std::string types = zip_entry(book, "[Content_Types].xml");
    EXPECT_NE(types.find("/xl/tables/table2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\""),
              std::string::npos);
}

TEST(SheetObjects, BadDefinitionsAreRefused)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_put_values(b.get(), "A1:B3.TABLE=TRUE"), 0);
    // A1:B3 is already a table, so B2:C5 collides with it in B2:B3. The built-in medium styles end
    // at 28, and February 30 has the form of a date but does not exist.
    struct {
        const char* items;
        int rc;
        const char* message;
    } cases[] = {
        {"A1.TABLE=TRUE", -3, "BOKS-02101"},
        {"B2:C5.TABLE=TRUE", -3, "BOKS-02301"},  // overlaps the first
        {"D1:E2.TABLE=TableStyleMedium29", -3, "BOKS-02200"},
        {"A1.VALIDATION=\"RANGE 1 2\"", -3, "BOKS-02200"},
        {"A1.VALIDATION=\"WHOLE 1.5 2\"", -3, "BOKS-02302"},
        {"A1.VALIDATION=\"DATE 2024/2/30\"", -3, "BOKS-02302"},
        {"A1.VALIDATION=LIST", -3, "BOKS-02200"},
        {"A1.DATA_BAR=PINK", -3, "BOKS-02401"},
        {"A1.SPARKLINE=\"LINE B1\"", -3, "BOKS-02301"},
        {"A1:B2.SPARKLINE=C1:C2", -3, "BOKS-02300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BOKS_put_values(b.get(), c.items), c.rc) << c.items;
        EXPECT_EQ(message(b.get()).rfind(c.message, 0), 0u) << c.items << ": " << message(b.get());
    }
    // 256 characters, one more than the 255 that Excel takes for a list typed into the rule.
    std::string long_list = "A1.VALIDATION=\"LIST " + std::string(256, 'x') + "\"";
    EXPECT_EQ(BOKS_put_values(b.get(), long_list.c_str()), -909);
}

}  // namespace
