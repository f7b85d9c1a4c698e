// Row pieces of Data Pump rows: tables with more columns than one row piece holds
// carry row-piece headers between column values, and a value may be split across one.
#pragma once

#include "core/records.h"
#include "rows/row_text.h"
#include "rows/row_text_run.h"
#include "datapump/expdp_stream.h"

// Reads, at a column boundary of the row being collected, a row-piece header and (for
// a split value) the continuation that follows it, and sets s.pieces.status. The header
// stays out of the row buffer; a continuation is joined to the row's last value, whose
// length prefix stands at row offset s.entry and whose bytes were the last read, or
// takes the place of a NULL there. s.row_columns grows by the columns a new piece
// brings. Returns RTN_OK, RTN_READ, RTN_OVERFLOW or RTN_ERROR (message in tbl->message).
int e2c_parse_export_filler(pump_stream& s);

// The Data Pump row parser: the row buffer (1-byte or 0xFE-prefixed lengths, 0xFF
// NULLs; no row-piece headers) into one value per column of the table.
int e2c_parse_pump_record(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// The same cut straight into delimited text (rows/row_text.h): the row's line appended to
// `out`, or false with `out` untouched for a row the parser must take.
bool e2c_text_pump_record(const row_text_plan& plan, const option* opt, const dump* dp, const table* tbl,
                          const unsigned char* row, text_buffer& out);

// On one thread, the one-piece rows of src taken straight into the run's output, each
// found and cut in one walk (rows/row_text_run.h): the bytes taken, *last the last row
// taken, *rc RTN_OK or a failed write.
size_t e2c_text_pump_rows(row_output& rows, const option* opt, dump* dp, table* tbl, const row_text_source& src,
                          record* rec, row_text_cut* last, int* rc);
