// The Excel output of tables: one workbook per run, one sheet per table, a row of
// column names and a row of types in their colours, one typed cell per value.
//
// A run goes: xlsx_run_begin (opens the book) -> for each table xlsx_begin_table, then
// xlsx_write_row for each row (the run's row writer), or xlsx_write_table_definition in
// the table-definition mode -> xlsx_run_end (warnings, save, the closing notice).
// Failures leave their message in opt->message and return its code; the warnings and the
// closing information go to the run's notice sink.
#pragma once

#include "core/records.h"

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
// files) or "Quillon.xlsx" otherwise. Sets opt->xlsx and opt->book. RTN_OK, RTN_OPEN
// ("ERROR: Excelブックオープンエラー"), RTN_NOMEMORY.
int xlsx_run_begin(option* opt, const char* folder, xlsx_notice_sink sink);

// Goes to the table's sheet: a new sheet for a table met first, the same sheet again
// (rows follow the old ones) for a table met before. RTN_OK or RTN_ERROR.
int xlsx_begin_table(option* opt, dump* dp, table* tbl);

// The row writer (opt->row_writer): writes one row of `rec`, preceded by the column-name
// and type rows on a new sheet. Goes to the table's sheet first when the table changed.
// RTN_OK, RTN_MAXROWS when the sheet is full (1,048,576 rows), RTN_ERROR.
int xlsx_write_row(option* opt, dump* dp, table* tbl, record* rec);

// Table-definition mode: the table's block (owner, name, columns and types) below the
// previous one. RTN_OK or RTN_ERROR.
int xlsx_write_table_definition(option* opt, dump* dp, table* tbl);

// Ends the run after the reader returned `reader_rc`: warns when the rows stopped at a
// limit, saves the book (not after a failure) and tells where it went. Frees the run.
// Returns reader_rc, RTN_OK after a row limit, or RTN_ERROR when saving fails.
int xlsx_run_end(option* opt, int reader_rc);
