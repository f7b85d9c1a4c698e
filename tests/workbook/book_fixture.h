// A book opened for one test and released at its end, with helpers to look inside.
#pragma once

#include "workbook/boks.h"
#include "workbook/book_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

struct book_fixture {
    std::unique_ptr<XLS_BOOK> book = std::make_unique<XLS_BOOK>();

    explicit book_fixture(const char* option = "CHARSET=UTF8")
    {
        EXPECT_EQ(BOKS_open_book(book.get(), option), 0);
    }
    ~book_fixture()
    {
        if (book->model != nullptr) {
            BOKS_free_book(book.get());
        }
    }
    XLS_BOOK* operator->() { return book.get(); }
    XLS_BOOK* get() { return book.get(); }

    bkt_sheet& sheet() { return book->model->sheets[book->sheet_index]; }
    bkt_cell& cell(int row, int column) { return sheet().rows[row].cells[column]; }
};

// A fresh empty folder for one test's files.
std::string test_folder(const std::string& name);

// The entry names of a ZIP file, in order.
std::vector<std::string> zip_entries(const std::string& path);

// One entry's bytes.
std::string zip_entry(const std::string& path, const std::string& name);

// Opens a book writing FOLDER/book.xlsx (CHARSET=UTF8 and the extra options), lets
// `fill` build it and saves it; the path of the book.
std::string save_book(const std::string& folder, const std::function<void(XLS_BOOK*)>& fill,
                      const char* extra_options = "");

// Runs a reader check script (tests/workbook/NAME) with its arguments; the test fails
// with the script's output naming every mismatch.
void run_reader_check(const std::string& script, const std::vector<std::string>& args, const std::string& folder);

// The check_book.py scenario on one saved book.
void check_in_readers(const std::string& scenario, const std::string& book, const std::string& folder);
