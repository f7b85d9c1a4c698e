// The Excel output's state for one run, shared by the files of the writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/charset_converter.h"
#include "workbook/boks.h"
#include "writers/xlsx_writer.h"

constexpr int XLSX_MAX_ROWS = 1048576;
constexpr int XLSX_ROWS_IN_MEMORY = 1000;  // rows of a sheet kept before rows spill

struct xlsx_sheet {
    std::string key;   // "OWNER.TABLE" (UTF-8) of the table it holds
    std::string name;  // its sheet name
    int32_t rows;      // rows written to it
};

struct xlsx_run {
    XLS_BOOK book{};
    xlsx_notice_sink sink{};
    std::vector<xlsx_sheet> sheets;
    int current = -1;                     // index into sheets
    std::vector<charset_converter> converters;  // per column of the current table, to UTF-8
    std::vector<std::string> columns;           // column letters of the current table
    std::string text;                           // work text of one value
    bool row_limit = false;                     // a sheet reached XLSX_MAX_ROWS
};

// "ERROR: Excelブック作成エラー。" with the library's code and message; RTN_ERROR.
int xlsx_library_failed(const option* opt, int rc);

// Sends a warning once: the first time `flag` is still false.
void xlsx_warn_once(const option* opt, bool* flag, const char* sjis_text);

// The name of a cell (1-based row and column), empty when out of range.
std::string xlsx_cell(int row, int column);
