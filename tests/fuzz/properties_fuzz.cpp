// The workbook's property language as the boks command reads it: the input is a property
// file, applied line by line to a book with one open sheet, and the book is saved. Work
// files and the saved book stay in the process's own folder: before the save the book
// is sent back there, whatever a BOOK= line said.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "workbook/boks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = fuzz_folder();
    setenv("TEMP", folder.c_str(), 1);
    setenv("BOKS_TEMP", folder.c_str(), 1);
    const std::string items = fuzz_write_file("items.txt", data, size);
    const std::string path = folder + "/fuzz.xlsx";

    auto book = std::make_unique<XLS_BOOK>();
    std::string option = "BOOK=\"" + path + "\" CHARSET=UTF8";
    FUZZ_CHECK(BOKS_open_book(book.get(), option.c_str()) == 0);
    FUZZ_CHECK(BOKS_open_sheet(book.get(), nullptr) == 0);
    int rc = BOKS_read_file(book.get(), ("FILE=\"" + items + "\"").c_str());
    FUZZ_CHECK(std::memchr(book->log.error_info, '\0', sizeof book->log.error_info) != nullptr);
    if (rc == 0) {
        std::snprintf(book->path, sizeof book->path, "%s", path.c_str());
        rc = BOKS_close_book(book.get(), "SAVE");
    }
    if (book->model != nullptr) BOKS_free_book(book.get());
    std::remove(path.c_str());
    return 0;
}
