// Book-wide behaviour: caller character sets, sheet names, the debug log, rich text,
// automatic widths and the on-disk build.
#include "book_fixture.h"

#include "core/console_text.h"
#include "workbook/book_text.h"
#include "workbook/package_writer.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string read_all(const std::string& path)
{
    // Binary mode and stream buffer iterators keep white space and line ends as they are in the
    // file.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CallerText, EachCharacterSetArrivesAsUtf8)
{
    // The three cases say the same thing in different bytes, a sheet name, a cell text and a font
    // style, with the property's keywords in Japanese too. That way both keywords and values have
    // to be converted.
    const struct {
        const char* option;
        std::string items;
    } cases[] = {
        {"CHARSET=SJIS", utf8_to_sjis("SHEET.NAME=売上 A1=日本語 A1.フォント.スタイル=強調")},
        {"CHARSET=EUC", "SHEET.NAME=\xC7\xE4\xBE\xE5 A1=\xC6\xFC\xCB\xDC\xB8\xEC "
                        "A1.\xA5\xD5\xA5\xA9\xA5\xF3\xA5\xC8.\xA5\xB9\xA5\xBF\xA5\xA4\xA5\xEB=\xB6\xAF\xC4\xB4"},
        {"CHARSET=UTF8", "SHEET.NAME=売上 A1=日本語 A1.フォント.スタイル=強調"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        book_fixture b(c.option);
        ASSERT_EQ(BOKS_put_values(b.get(), c.items.c_str()), 0) << sjis_to_utf8(b->log.error_info);
        EXPECT_EQ(b.sheet().name, "売上");
        // A text cell keeps no text of its own: whole is the index of its entry in the shared
        // string table.
        EXPECT_EQ(b->model->sst[b.cell(0, 0).whole].text, "日本語");
        // Style 2 is what the keyword BOLD gives as well, so the Japanese word 強調 must have been
        // recognised and not merely let through.
        EXPECT_EQ(b->model->fonts[b->model->xfs[b.cell(0, 0).xf].font].style, 2);
        // Names and messages go back in the caller's character set.
        char name[128];
        ASSERT_EQ(BOKS_sheet_name(b.get(), 0, name), 0);
        EXPECT_EQ(bkt_to_utf8(b->model->charset, name), "売上");
        EXPECT_EQ(BOKS_put_values(b.get(), "FOO=1"), -3);
        EXPECT_EQ(bkt_to_utf8(b->model->charset, BOKS_error_mesg(b.get())),
                  "BOKS-02200 サポート外のキーワードです(\"FOO\")。");
    }
}

TEST(SheetNames, NamesReadersRefuseAreRefused)
{
    book_fixture b;
    // The same bad name is refused by both ways of naming a sheet, but with different codes: -801
    // when opening a sheet, -3 from the property language.
    for (const char* name : {"a/b", "what?", "[x]", "'quoted'", "star*"}) {
        EXPECT_EQ(BOKS_open_sheet(b.get(), (std::string("SHEET_NAME=\"") + name + "\"").c_str()), -801) << name;
        EXPECT_EQ(BOKS_put_values(b.get(), (std::string("SHEET.NAME=\"") + name + "\"").c_str()), -3) << name;
    }
    ASSERT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=Data"), 0);
    // Readers take sheet names without regard to case, so "DATA" is the same sheet.
    EXPECT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=DATA"), -5);
    // A name of 40 characters is accepted and cut to 31, the longest sheet name Excel allows.
    ASSERT_EQ(BOKS_open_sheet(b.get(), ("SHEET_NAME=" + std::string(40, 'n')).c_str()), 0);
    EXPECT_EQ(b.sheet().name, std::string(31, 'n'));
    // Only Data and the shortened name count; the refused names have left no sheet behind.
    EXPECT_EQ(BOKS_sheet_num(b.get()), 2);
}

TEST(DebugLog, LinesGoToTheLogWhileTheSwitchFileExists)
{
    std::string folder = test_folder("debug_log");
    const char* old = std::getenv("TEMP");
    // A copy is needed because setenv may invalidate the pointer that getenv returned; later, old
    // is only compared with null.
    std::string saved = old != nullptr ? old : "";
    setenv("TEMP", folder.c_str(), 1);
    std::ofstream(folder + "/BKTswitch.txt") << "on";
    {
        // The inner block ends this book while the switch file still exists, so the second book is
        // the only one that lives without it.
        book_fixture b;
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        ASSERT_EQ(BOKS_put_values(b.get(), "A1=1"), 0);
        // Logging works without a book too; a null one still gets its line written.
        BOKS_debug(nullptr, "free line");
    }
    std::filesystem::remove(folder + "/BKTswitch.txt");
    {
        // TEMP still names the same folder, so a line from this book would land in the log read
        // below. Only the missing switch file keeps it out.
        book_fixture b;
        BOKS_debug(b.get(), "not written");
    }
    old != nullptr ? setenv("TEMP", saved.c_str(), 1) : unsetenv("TEMP");
    std::string log = read_all(folder + "/BKTdebug.log");
    EXPECT_NE(log.find("BOKS_open_book() ENTRY |CHARSET=UTF8|"), std::string::npos) << log;
    EXPECT_NE(log.find("mode=1 sign=[XLS_BOOKmarkS] term=[XLS_BOOKmarkE] BOKS_put_values() ENTRY |A1=1|"),
              std::string::npos);
    EXPECT_NE(log.find(" free line\n"), std::string::npos);
    EXPECT_EQ(log.find("not written"), std::string::npos);
}

TEST(RichText, RunsTakeTheirFormats)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    XLS_SST_STYLE rich{};
    // The structure has to carry its own name as a mark; with another text there the call at the
    // end is refused with -3.
    std::strcpy(rich.mark, "XLS_SST_STYLE");
    std::strcpy(rich.delimiter, "|");
    // One format is enough for three runs: the delimiters cut the text into "plain ", "bold red"
    // and " tail", and the format goes to the part between them.
    rich.run_count = 1;
    rich.runs[0].style = 0x02;
    rich.runs[0].color = 11;
    ASSERT_EQ(BOKS_put_cell(b.get(), "A1", "plain |bold red| tail", &rich), 0);
    const bkt_sst_entry& entry = b->model->sst[b.cell(0, 0).whole];
    // The stored text has lost its delimiters, so what a reader sees is the plain sentence.
    EXPECT_EQ(entry.text, "plain bold red tail");
    ASSERT_EQ(entry.runs.size(), 3u);
    EXPECT_EQ(entry.runs[1].text, "bold red");
    EXPECT_EQ(entry.runs[1].format.style, 0x02);
    std::strcpy(rich.mark, "WRONG");
    EXPECT_EQ(BOKS_put_cell(b.get(), "A2", "x", &rich), -3);
}

TEST(AutoWidth, TextsAndNumbersWidenTheirColumn)
{
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    ASSERT_EQ(BOKS_put_values(b.get(), "AUTO_WIDTH=TRUE A1=\"a fairly long text value\" B1=日本語日本語 C1=50% D1=1"), 0);
    // A width is the sum of the character widths plus five eighths. Column A gives 24 * 1.25 = 30,
    // stored as 245 / 8 = 30.625; column B gives 6 * 2.5 = 15, stored as 15.625. The single digit
    // in D would give 1.875, so the default of 8.98 stays.
    const std::vector<double>& w = b.sheet().widths;
    EXPECT_DOUBLE_EQ(w[0], (30 * 8 + 5) / 8.0);  // 24 single-byte characters of 1.25
    EXPECT_DOUBLE_EQ(w[1], (15 * 8 + 5) / 8.0);  // 6 multibyte characters of 2.5
    EXPECT_DOUBLE_EQ(w[2], 8.98);                // percentages do not widen
    EXPECT_DOUBLE_EQ(w[3], 8.98);                // narrower than the default
}

TEST(OnDisk, TheDiskBuildWritesTheSameParts)
{
    std::string folder = test_folder("on_disk");
    // Points the library's temporary files at the test's folder; it is unset again once both files
    // have been built.
    setenv("BOKS_TEMP", folder.c_str(), 1);
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), "SHEET_NAME=Disk"), 0);
    ASSERT_EQ(BOKS_put_values(b.get(), "A1=1 B1=two"), 0);
    std::string memory_path = folder + "/memory.xlsx", disk_path = folder + "/disk.xlsx";
    // The first argument chooses the build, 0 in memory and 1 on disk. Both write the same open
    // book, so a difference between the files can only come from the way they were built.
    ASSERT_EQ(bkt_create_excel2007(0, 3, b.get(), memory_path.c_str()), 0);
    ASSERT_EQ(bkt_create_excel2007(1, 3, b.get(), disk_path.c_str()), 0);
    unsetenv("BOKS_TEMP");
    // The lists are compared in order, so the disk build must also add its parts in the same
    // sequence.
    EXPECT_EQ(zip_entries(disk_path), zip_entries(memory_path));
    EXPECT_EQ(zip_entry(disk_path, "xl/worksheets/sheet1.xml"), zip_entry(memory_path, "xl/worksheets/sheet1.xml"));
    EXPECT_EQ(zip_entry(disk_path, "xl/sharedStrings.xml"), zip_entry(memory_path, "xl/sharedStrings.xml"));
}

TEST(HiddenSheets, OneSheetStaysVisible)
{
    std::string folder = test_folder("hidden");
    std::string path = folder + "/hidden.xlsx";
    book_fixture b(("CHARSET=UTF8 BOOK=\"" + path + "\"").c_str());
    // Items work from left to right: SHEET.NAME starts a sheet and the SHEET.HIDDEN after it
    // applies to that one. Here both sheets ask to be hidden.
    ASSERT_EQ(BOKS_put_values(b.get(), "SHEET.NAME=One SHEET.HIDDEN=TRUE SHEET.NAME=Two SHEET.HIDDEN=TRUE"), 0);
    ASSERT_EQ(BOKS_close_book(b.get(), "SAVE"), 0);
    std::string workbook = zip_entry(path, "xl/workbook.xml");
    // Excel needs at least one visible sheet in a workbook, so the first is written without a
    // state attribute although it was asked to hide, and only the second becomes hidden.
    EXPECT_NE(workbook.find("<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"), std::string::npos) << workbook;
    EXPECT_NE(workbook.find("<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\" state=\"hidden\"/>"), std::string::npos);
}

}  // namespace
