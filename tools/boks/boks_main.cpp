// boks: builds one workbook from a file of property strings.
//   boks BOOK=out.xlsx FILE=items.txt [SHEET=name] [CHARSET=SJIS|EUC|UTF8]
// The book is opened, one sheet opened (named by SHEET, else Sheet1), every line of
// FILE applied with BOKS_read_file, and the book saved. Exit status 0 or -1. The file is
// read in the locale's character set unless CHARSET names another; --help prints the
// property language's summary.
#include "core/codes.h"
#include "core/console_text.h"
#include "workbook/boks.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct arguments {
    std::string book;
    std::string file;
    std::string sheet;
    std::string charset;
};

const char* const USAGE = "usage: boks BOOK=out.xlsx FILE=items.txt [SHEET=name] [CHARSET=SJIS|EUC|UTF8]\n";

int usage()
{
    std::fputs(USAGE, stderr);
    return -1;
}

const char* locale_charset()
{
    int cs = console_charset();
    return cs == CS_UTF8 ? "UTF8" : cs == CS_EUC ? "EUC" : "SJIS";
}

bool read_arguments(int argc, char** argv, arguments& args)
{
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (eq == nullptr) {
            return false;
        }
        std::string key(argv[i], eq - argv[i]);
        std::string value(eq + 1);
        if (key == "BOOK") args.book = value;
        else if (key == "FILE") args.file = value;
        else if (key == "SHEET") args.sheet = value;
        else if (key == "CHARSET") args.charset = value;
        else return false;
    }
    return !args.book.empty() && !args.file.empty();
}

// Quotes a value for an option string; a double quote cannot be passed inside one.
bool quoted(const std::string& value, std::string& out)
{
    if (value.find('"') != std::string::npos) {
        return false;
    }
    out = "\"" + value + "\"";
    return true;
}

int fail(XLS_BOOK* book, int rc)
{
    // The log keeps Shift-JIS whatever the caller's character set.
    console_write(stderr, book->log.error_info);
    std::fputc('\n', stderr);
    if (book->model != nullptr) {
        BOKS_free_book(book);
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return BOKS_help();
    }
    arguments args;
    args.charset = locale_charset();
    std::string book_name, file_name, sheet_name;
    if (!read_arguments(argc, argv, args) || !quoted(args.book, book_name) || !quoted(args.file, file_name) ||
        !quoted(args.sheet, sheet_name)) {
        return usage();
    }
    auto book = std::make_unique<XLS_BOOK>();
    std::string option = "BOOK=" + book_name + " CHARSET=UTF8";
    if (BOKS_open_book(book.get(), option.c_str()) != 0) {
        return fail(book.get(), -1);
    }
    int rc = BOKS_open_sheet(book.get(), args.sheet.empty() ? nullptr : ("SHEET_NAME=" + sheet_name).c_str());
    if (rc != 0) {
        return fail(book.get(), -1);
    }
    // A BOOK or BOOK.NAME line of the file must not send the book elsewhere: the
    // command line decides where it goes.
    const std::string chosen_path = book->path;
    rc = BOKS_read_file(book.get(), ("FILE=" + file_name + " CHARSET=" + args.charset).c_str());
    if (rc != 0) {
        return fail(book.get(), -1);
    }
    std::snprintf(book->path, sizeof book->path, "%s", chosen_path.c_str());
    if (BOKS_close_book(book.get(), "SAVE") != 0) {
        return fail(book.get(), -1);
    }
    return 0;
}
