// Property files: BOKS_read_file in each character set, and the boks command built on it.
#include "book_fixture.h"

#include "core/console_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Writes small property files and checks what they make of a book: first by calling BOKS_read_file
// and looking at the model in memory, then by running the boks tool in a shell and searching the
// package it saves. write_file uses binary mode so that the bytes of each character set reach the
// disk unchanged, and its stream closes before it returns, so the file is complete for the reader
// that follows.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReadFile, LinesInEachCharacterSet)
{
    std::string folder = test_folder("read_file");
    // The last case passes no CHARSET, so the byte order mark alone must identify the text as
    // UTF-8.
    const struct {
        const char* name;
        std::string bytes;  // the same items: a comment, a Japanese keyword and text
        const char* option;
    } cases[] = {
        {"sjis.txt", utf8_to_sjis("! skipped\nA1=\"日本\" A.幅=12\n"), "CHARSET=SJIS"},
        {"utf8.txt", "! skipped\nA1=\"日本\" A.幅=12\n", "CHARSET=UTF8"},
        {"bom.txt", "\xEF\xBB\xBF! skipped\nA1=\"日本\" A.幅=12\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "/" + c.name;
        write_file(path, c.bytes);
        book_fixture b("");
        ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
        std::string option = "FILE=\"" + path + "\" " + c.option;
        ASSERT_EQ(BOKS_read_file(b.get(), option.c_str()), 0) << sjis_to_utf8(b->log.error_info);
        // A text cell holds an index into the shared strings, so the text has to be looked up
        // there.
        EXPECT_EQ(b->model->sst[b.cell(0, 0).whole].text, "日本");
        // The stored width is the given one plus 0.625, so 12 becomes 12.625.
        EXPECT_DOUBLE_EQ(b.sheet().widths[0], 12.625);
    }
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    EXPECT_EQ(BOKS_read_file(b.get(), ("FILE=" + folder + "/missing.txt").c_str()), -101);
    EXPECT_EQ(sjis_to_utf8(b->log.error_info).rfind("BOKS-03100", 0), 0u);
}

TEST(ReadFile, TheCommandBuildsABook)
{
    std::string folder = test_folder("command");
    write_file(folder + "/items.txt", "A1=Name B1=Count A1:B1.FONT.STYLE=BOLD\nA2=x B2=42\n");
    std::string tool = std::string(QL_BINARY_DIR) + "/tools/boks/boks";
    std::string cmd = tool + " BOOK=" + folder + "/out.xlsx FILE=" + folder + "/items.txt SHEET=Data CHARSET=UTF8";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string workbook = zip_entry(folder + "/out.xlsx", "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"Data\""), std::string::npos);
    std::string sheet = zip_entry(folder + "/out.xlsx", "xl/worksheets/sheet1.xml");
    // The number is written directly in the cell, with no type or style attribute; the bold font
    // was limited to A1:B1.
    EXPECT_NE(sheet.find("<c r=\"B2\"><v>42</v></c>"), std::string::npos);
    cmd = tool + " BOOK=" + folder + "/bad.xlsx FILE=" + folder + "/none.txt 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

TEST(ReadFile, TheCommandLineDecidesWhereTheBookGoes)
{
    std::string folder = test_folder("book_line");
    std::filesystem::create_directories(folder + "/work");
    // Run from work, the relative line would write up.xlsx one level higher and the other
    // absolute.xlsx beside it. Both places lie under the folder searched below. B1 comes after
    // these lines to show that reading goes on past them.
    write_file(folder + "/work/items.txt",
               "A1=kept\nBOOK=../up.xlsx\nBOOK.NAME=\"" + folder + "/absolute.xlsx\"\nB1=too\n");
    std::string tool = std::string(QL_BINARY_DIR) + "/tools/boks/boks";
    // From inside the folder, so that a relative BOOK line could only write there.
    std::string cmd = "cd " + folder + "/work && " + tool + " BOOK=out.xlsx FILE=items.txt CHARSET=UTF8";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> books;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.path().extension() == ".xlsx") books.push_back(e.path().lexically_relative(folder).string());
    }
    // Comparing the full list catches a stray extra book as well as a missing one.
    EXPECT_EQ(books, std::vector<std::string>{"work/out.xlsx"});
    std::string sheet = zip_entry(folder + "/work/out.xlsx", "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"B1\""), std::string::npos) << sheet;
}

}  // namespace
