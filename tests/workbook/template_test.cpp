// Books opened from a template package: a template saved by LibreOffice updated and read
// back, what template mode refuses, unsafe entry names and damaged packages.
#include "book_fixture.h"

#include "core/console_text.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <zip.h>

namespace {

// Opens saved packages as templates and checks what may be changed, what is refused and how broken
// input ends. source_book makes the starting package, and open_option names it together with the
// separate output book. A book that opens is then updated through BOKS_open_sheet and
// BOKS_put_values and ended by BOKS_close_book or BOKS_free_book; one that does not must give a
// negative code and a message. The damaged packages are derived from the same source, while those
// with unsafe names are zipped by hand.
std::string message(XLS_BOOK* b) { return sjis_to_utf8(b->log.error_info); }

// The book templates start from: a form with a formatted value, a formula and a fill.
std::string source_book(const std::string& folder)
{
    return save_book(folder, [](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Form"), 0);
        // The tests below rely on these cells: B3 is the formula that later writes must not
        // replace, and it depends on B2, which the update changes.
        ASSERT_EQ(BOKS_put_values(b, "A1=氏名 A2=金額 B2=100 B2.FONT.STYLE=BOLD B2.FONT.COLOR=RED A3=合計 B3=\"=B2*2\" "
                                     "C1=keep C1.FILL.COLOR=YELLOW"),
                  0);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Other"), 0);
        ASSERT_EQ(BOKS_put_values(b, "A1=other"), 0);
    });
}

std::string open_option(const std::string& tmpl, const std::string& out)
{
    // The quotes keep a path with spaces together as one value.
    return "CHARSET=UTF8 TEMPLATE=\"" + tmpl + "\" BOOK=\"" + out + "\"";
}

TEST(Template, ALibreOfficeTemplateIsUpdatedAndReadsBack)
{
    std::string folder = test_folder("template_lo");
    std::string source = source_book(folder);
    run_reader_check("check_book.py", {"convert", source, folder + "/lo", folder}, folder);
    std::string tmpl = folder + "/lo/book.xlsx";
    // Stops here if the conversion produced no file, since the rest would only report a failed
    // open.
    ASSERT_TRUE(std::filesystem::exists(tmpl));
    std::string out = folder + "/updated.xlsx";
    XLS_BOOK book;
    ASSERT_EQ(BOKS_open_book(&book, open_option(tmpl, out).c_str()), 0) << message(&book);
    EXPECT_EQ(BOKS_sheet_num(&book), 2);
    ASSERT_EQ(BOKS_open_sheet(&book, "MODE=UPDATE SHEET_NAME=Form"), 0);
    // Mixes a cell the template already has (B2) with new cells in old rows and a new row 5. B3 is
    // B2*2, so its result has to go from 200 to 500 once recalculated.
    ASSERT_EQ(BOKS_put_values(&book, "B1=山田 B2=250 D1=\"new text\" D2=2024/3/4 A5=青 A5.FONT.COLOR=BLUE "
                                     "C5=\"=B2+1\" BOOK.RECALC=TRUE"),
              0)
        << message(&book);
    // The refusal must not spoil the book: the calls after it still have to succeed, up to the
    // save.
    EXPECT_EQ(BOKS_put_values(&book, "B3=5"), -3);  // the template's formula stays
    EXPECT_EQ(message(&book).rfind("BOKS-03203", 0), 0u);
    // Here TEMPLATE names a sheet within the book, whereas in the option for BOKS_open_book it
    // names the package file.
    ASSERT_EQ(BOKS_open_sheet(&book, "MODE=TEMPLATE TEMPLATE=Form SHEET_NAME=Copy"), 0) << message(&book);
    ASSERT_EQ(BOKS_put_values(&book, "B1=copy"), 0);
    ASSERT_EQ(BOKS_close_book(&book, "SAVE"), 0) << message(&book);
    check_in_readers("template", out, folder);
}

TEST(Template, WhatTemplateModeRefuses)
{
    std::string folder = test_folder("template_refuses");
    std::string tmpl = source_book(folder);
    XLS_BOOK book;
    ASSERT_EQ(BOKS_open_book(&book, open_option(tmpl, folder + "/out.xlsx").c_str()), 0) << message(&book);
    // None of the sheet opens in this table succeeds, yet the last case still meets the formula in
    // B3, which only the sheet Form has. Replacing a formula is refused even when the new content
    // is a formula too.
    struct {
        std::function<int()> call;
        int rc;
        const char* message;
    } cases[] = {
        {[&] { return BOKS_open_sheet(&book, "SHEET_NAME=New"); }, -3, "BOKS-02209"},
        {[&] { return BOKS_open_sheet(&book, "SHEET_NAME=Form"); }, -5, "BOKS-02321"},
        {[&] { return BOKS_open_sheet(&book, "MODE=TEMPLATE SHEET_NAME=X"); }, -3, "BOKS-02322"},
        {[&] { return BOKS_open_sheet(&book, "MODE=TEMPLATE TEMPLATE=Nowhere"); }, -801, "BOKS-03002"},
        {[&] { return BOKS_put_values(&book, "SHEET.NAME=Fresh"); }, -3, "BOKS-03002"},
        {[&] { return BOKS_put_values(&book, "A.WIDTH=20"); }, -3, "BOKS-02200"},
        {[&] { return BOKS_put_values(&book, "A1:B2.MERGE=TRUE"); }, -3, "BOKS-02200"},
        {[&] { return BOKS_external_hyperlink(&book, "A1", "https://x"); }, -3, "BOKS-02200"},
        {[&] { return BOKS_put_values(&book, "B3=\"=1+1\""); }, -3, "BOKS-03203"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].call(), cases[i].rc) << i;
        EXPECT_EQ(message(&book).rfind(cases[i].message, 0), 0u) << i << ": " << message(&book);
    }
    // Ends the first book before the same structure is used for another open.
    BOKS_free_book(&book);
    EXPECT_EQ(BOKS_open_book(&book, open_option(folder + "/missing.xlsx", folder + "/out.xlsx").c_str()), -101);
    EXPECT_EQ(message(&book).rfind("BOKS-03101", 0), 0u);
}

// A package whose entry names climb out of the work folder is refused before anything of
// it is used.
TEST(Template, UnsafeEntryNamesAreRefused)
{
    std::string folder = test_folder("template_names");
    // The names cover a direct climb, an absolute path, a climb hidden behind a folder, a drive
    // letter and backslashes as separators. In xl/../../evil.xml the first ".." only returns to
    // the top, and the second one leaves it.
    for (const char* name : {"../evil.xml", "/absolute.xml", "xl/../../evil.xml", "C:\\evil.xml", "xl\\..\\..\\evil"}) {
        std::string path = folder + "/unsafe.xlsx";
        // Create mode starts the file afresh, so each round's package holds only its own bad name.
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        for (const char* entry : {"[Content_Types].xml", name}) {
            zip_fileinfo info{};
            ASSERT_EQ(zipOpenNewFileInZip64(zip, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
            zipWriteInFileInZip(zip, "<x/>", 4);
            zipCloseFileInZip(zip);
        }
        // Closing writes the zip's central directory, without which the file is no readable
        // package.
        zipClose(zip, nullptr);
        XLS_BOOK book;
        EXPECT_EQ(BOKS_open_book(&book, open_option(path, folder + "/out.xlsx").c_str()), -4) << name;
        EXPECT_NE(message(&book).find(name), std::string::npos) << message(&book);
    }
}

// Truncated and bit-flipped packages open and save cleanly or fail with a BOKS message.
TEST(Template, DamagedPackagesGiveMessagesNotCrashes)
{
    std::string folder = test_folder("template_damaged");
    std::string good = read_file(source_book(folder));
    // Makes sure there is a real book to damage; an empty one would also make the modulo below
    // divide by zero.
    ASSERT_GT(good.size(), 1000u);
    std::vector<std::string> variants;
    // Starts at 0, so an empty file is among the variants, followed by 211 bytes, 422 and so on,
    // always short of the whole package.
    for (size_t cut = 0; cut < good.size(); cut += 211) {
        variants.push_back(good.substr(0, cut));
    }
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        // A fixed seed makes the same damage on every run, so a failing index can be reproduced.
        // Overflow simply wraps, as the type is unsigned. The first step gives 3429651764 with 32
        // bits: byte 13397077 modulo the size, bit 3. The lowest bits are skipped because they
        // repeat quickly in such a generator.
        seed = seed * 1103515245 + 12345;
        std::string flipped = good;
        flipped[(seed >> 8) % good.size()] ^= static_cast<char>(1u << ((seed >> 4) % 8));
        variants.push_back(flipped);
    }
    int opened = 0;
    for (size_t i = 0; i < variants.size(); ++i) {
        std::string path = folder + "/damaged.xlsx";
        write_file(path, variants[i]);
        XLS_BOOK book;
        int rc = BOKS_open_book(&book, open_option(path, folder + "/out.xlsx").c_str());
        if (rc != 0) {
            EXPECT_LT(rc, 0) << i;
            EXPECT_EQ(message(&book).rfind("BOKS-", 0), 0u) << i;
            continue;
        }
        ++opened;
        // The results of these two calls are ignored, because a damaged book may well refuse them;
        // what counts is that the save afterwards succeeds or leaves a message.
        BOKS_open_sheet(&book, "MODE=UPDATE SHEET_NAME=Form");
        BOKS_put_values(&book, "A9=more");
        rc = BOKS_close_book(&book, "SAVE");
        EXPECT_TRUE(rc == 0 || message(&book).rfind("BOKS-", 0) == 0) << i << " " << rc;
    }
    // Without at least one opened variant, the update and save steps above would never have run.
    EXPECT_GT(opened, 0);  // flips in unused bytes leave a usable package
}

}  // namespace
