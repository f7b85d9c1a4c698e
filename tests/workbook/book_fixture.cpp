/*
 * Makes, saves and inspects workbooks for the tests. test_folder hands out an emptied directory,
 * save_book opens a book in it, lets the caller fill it and closes it with SAVE, and only then do
 * the ZIP helpers or the Python scripts look at the file. Failures are recorded with EXPECT, so a
 * helper still returns and the test goes on. A ZIP file that cannot be opened gives an empty
 * result instead of a failure.
 */
#include "book_fixture.h"

#include "core/console_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unzip.h>

std::string test_folder(const std::string& name)
{
    // Under the running test's own name too, so that two tests never share a folder.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string owner = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    std::filesystem::path dir = std::filesystem::path(QL_BINARY_DIR) / "test_workbook_files" / owner / name;
    // Cleared first, so that a file left by an earlier run cannot make a test pass.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::vector<std::string> zip_entries(const std::string& path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        return names;
    }
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

std::string zip_entry(const std::string& path, const std::string& name)
{
    std::string data;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        return data;
    }
    // The 1 asks for a case-sensitive match of the entry name.
    if (unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char block[4096];
        int n;
        // 0 marks the end and a negative number an error; both end the loop, and the bytes read so
        // far are kept.
        while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0) {
            data.append(block, n);
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

std::string save_book(const std::string& folder, const std::function<void(XLS_BOOK*)>& fill, const char* extra_options)
{
    std::string path = folder + "/book.xlsx";
    auto book = std::make_unique<XLS_BOOK>();
    // The quotes keep a path with spaces together as one option value.
    std::string option = "CHARSET=UTF8 BOOK=\"" + path + "\" " + extra_options;
    EXPECT_EQ(BOKS_open_book(book.get(), option.c_str()), 0) << sjis_to_utf8(book->log.error_info);
    fill(book.get());
    EXPECT_EQ(BOKS_close_book(book.get(), "SAVE"), 0) << sjis_to_utf8(book->log.error_info);
    return path;
}

void run_reader_check(const std::string& script, const std::vector<std::string>& args, const std::string& folder)
{
    std::string cmd = "/usr/bin/python3 " + std::string(QL_SOURCE_DIR) + "/tests/workbook/" + script;
    for (const std::string& a : args) {
        cmd += " '" + a + "'";
    }
    std::string log = folder + "/check.log";
    cmd += " > '" + log + "' 2>&1";
    // The command has ended when this returns, so the log is complete before it is read.
    int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << output;
}

void check_in_readers(const std::string& scenario, const std::string& book, const std::string& folder)
{
    run_reader_check("check_book.py", {scenario, book, folder}, folder);
}
