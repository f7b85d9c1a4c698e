// The classic row parser: a complete row of the row buffer into the record's values,
// handed on through the shared end of a row.
#pragma once

#include "core/records.h"
#include "rows/column_decoder.h"
#include "rows/row_end.h"
#include "rows/row_text.h"
#include "rows/row_text_run.h"

// end_of_record_threadable with the classic parser and cut, for every complete classic
// row of a selected table.
int e2c_end_of_record(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// The classic row parser: 16-bit length words, FE FF for NULL.
int e2c_parse_export_record(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// The same cut straight into delimited text (rows/row_text.h): the row's line appended to
// `out`, or false with `out` untouched for a row the parser must take.
bool e2c_text_export_record(const row_text_plan& plan, const option* opt, const dump* dp, const table* tbl,
                            const unsigned char* row, text_buffer& out);

// On one thread, the rows of src taken straight into the run's output, each found and
// cut in one walk (rows/row_text_run.h): the bytes taken, *rc RTN_OK or a failed write.
size_t e2c_text_export_rows(row_output& rows, const option* opt, dump* dp, table* tbl, const row_text_source& src,
                            record* rec, int* rc);
