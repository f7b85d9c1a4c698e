// Writes the same 1,000,000 cells (numbers, short texts, dates in turn) into one sheet
// with the workbook library or with libxlsxwriter, and prints cells per second.
//   workbook_bench boks|xlsxwriter OUT.xlsx
#include "workbook/boks.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#ifdef QL_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

// ROWS * COLUMNS is the cell count main() reports, and the 1,000,000 fits an int.
constexpr int ROWS = 100000;
constexpr int COLUMNS = 10;

// The value of a cell: numbers, short texts and dates by column.
int kind_of(int column) { return column % 3; }

// Days stop at 28, so every month and year has the date. Row 30 gives 2005, 7 and 3.
void date_of(int row, int& y, int& m, int& d)
{
    y = 2000 + row % 25;
    m = 1 + row % 12;
    d = 1 + row % 28;
}

// Every value is handed over as text, numbers and dates included, so the formatting is part of the
// measured time.
int run_boks(const char* path)
{
    auto book = std::make_unique<XLS_BOOK>();
    std::string option = std::string("CHARSET=UTF8 BOOK=\"") + path + "\"";
    if (BOKS_open_book(book.get(), option.c_str()) != 0 || BOKS_open_sheet(book.get(), "SHEET_NAME=Data") != 0) {
        return 1;
    }
    char name[32], value[64];
    for (int r = 1; r <= ROWS; ++r) {
        // Columns 3, 6 and 9 hold numbers, 1, 4, 7 and 10 texts, and 2, 5 and 8 dates.
        for (int c = 1; c <= COLUMNS; ++c) {
            BOKS_cell_name(r, c, name);
            switch (kind_of(c)) {
            case 0: std::snprintf(value, sizeof value, "%d", r * 7 + c); break;
            // The remainder keeps the texts to at most 5,000 different ones, so many cells repeat
            // one.
            case 1: std::snprintf(value, sizeof value, "text %d", (r * c) % 5000); break;
            default: {
                int y, m, d;
                date_of(r, y, m, d);
                std::snprintf(value, sizeof value, "%04d/%02d/%02d", y, m, d);
            }
            }
            if (BOKS_put_cell(book.get(), name, value, nullptr) != 0) {
                return 1;
            }
        }
    }
    return BOKS_close_book(book.get(), "SAVE") == 0 ? 0 : 1;
}

#ifdef QL_HAVE_XLSXWRITER
// Must write the same values as run_boks() for the rates to compare. Its rows and columns count
// from 0, hence the r - 1 and c - 1.
int run_xlsxwriter(const char* path)
{
    lxw_workbook* wb = workbook_new(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
    lxw_format* date = workbook_add_format(wb);
    // A spreadsheet stores a date as a plain number; without this format the cell would show that
    // number.
    format_set_num_format(date, "yyyy/m/d");
    char value[64];
    for (int r = 1; r <= ROWS; ++r) {
        for (int c = 1; c <= COLUMNS; ++c) {
            switch (kind_of(c)) {
            case 0: worksheet_write_number(ws, r - 1, c - 1, r * 7 + c, nullptr); break;
            case 1:
                std::snprintf(value, sizeof value, "text %d", (r * c) % 5000);
                worksheet_write_string(ws, r - 1, c - 1, value, nullptr);
                break;
            default: {
                // Zeroed first, because date_of() fills only year, month and day and the time of
                // day must be midnight.
                lxw_datetime dt{};
                date_of(r, dt.year, dt.month, dt.day);
                worksheet_write_datetime(ws, r - 1, c - 1, &dt, date);
            }
            }
        }
    }
    // The file is written here, and the workbook with its sheet and format is freed.
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: workbook_bench boks|xlsxwriter OUT.xlsx\n");
        return 2;
    }
    // Taken before the writer is chosen, so opening and saving the book count as well as the
    // cells.
    auto start = std::chrono::steady_clock::now();
    int rc;
    if (std::strcmp(argv[1], "boks") == 0) {
        rc = run_boks(argv[2]);
#ifdef QL_HAVE_XLSXWRITER
    } else if (std::strcmp(argv[1], "xlsxwriter") == 0) {
        rc = run_xlsxwriter(argv[2]);
#endif
    } else {
        std::fprintf(stderr, "unknown writer %s\n", argv[1]);
        return 2;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Printed whether or not the writer succeeded; the exit status tells which.
    std::printf("%s cells=%d seconds=%.3f cells_per_second=%.0f\n", argv[1], ROWS * COLUMNS, seconds,
                ROWS * COLUMNS / seconds);
    return rc;
}
