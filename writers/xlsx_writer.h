// The Excel output of tables: one workbook per run, one sheet per table, a row of
// column names and a row of types in their colours, one typed cell per value.
//
// A run goes: xlsx_run_begin (opens the book) -> the readers hand each table to the
// run's row sink (xlsx_row_sink): its sheet and heading rows, then its rows, or in the
// table-definition mode its block -> xlsx_run_end (warnings, save, the closing notice).
// Failures leave their message in opt->out->message and return its code; the warnings and the
// closing information go to the run's notice sink.
#pragma once

#include "core/records.h"
#include "rows/row_sink.h"

struct xlsx_run;

enum xlsx_notice_kind {
    XLSX_NOTICE_WARNING = 1,
    XLSX_NOTICE_INFORMATION = 2,
    XLSX_NOTICE_ERROR = 3,
};

// Where the run's warning and information texts go (Shift-JIS, without a line feed):
// the console prints them to standard error, the viewer shows them in boxes.
struct xlsx_notice_sink {
    void (*notify)(void* context, xlsx_notice_kind kind, const char* sjis_text);
    void* context;
};

// Prints a notice to standard error in the console's encoding: the console's sink.
void xlsx_notice_to_stderr(void* context, xlsx_notice_kind kind, const char* sjis_text);

// Opens the run's book at opt->out_file (Shift-JIS; relative to the current directory),
// or, when that is empty, in `folder` (a file-system path; nullptr or "" for the current
// directory) as "<table>.xlsx" for a chosen table (the file-name rule of per-table
// files) or "Quillon.xlsx" otherwise. Sets opt->out->xlsx and opt->out->book. RTN_OK, RTN_OPEN
// ("ERROR: Excelブックオープンエラー"), RTN_NOMEMORY.
int xlsx_run_begin(const option* opt, const char* folder, xlsx_notice_sink sink);

// The run's row sink (self is `opt`; set it in output_sink.hooks). begin goes to the table's
// sheet, a new one for a table met first (with the column-name and type rows as set; a
// table without rows keeps just these), the same sheet again for a table met before (rows
// follow the old ones); in the table-definition mode it writes the table's block below the
// previous one instead. row writes one row and, with thumbnails on, its LOB values (the
// sink then asks the readers for their bytes); RTN_MAXROWS when the sheet is full
// (1,048,576 rows). The row layer counts opt->out->row_ct per row written.
row_sink xlsx_row_sink(option* opt);

// Ends the run after the reader returned `reader_rc`: warns when the rows stopped at a
// limit, saves the book (not after a failure) and tells where it went. Frees the run.
// Returns reader_rc, RTN_OK after a row limit, or RTN_ERROR when saving fails.
int xlsx_run_end(const option* opt, int reader_rc);
