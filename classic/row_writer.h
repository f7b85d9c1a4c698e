// The row parser: a complete row of the row buffer into the record's values, handed to
// the run's row writer.
#pragma once

#include "core/records.h"

// Called for every complete row of a selected table (is_end_record set): decodes it and
// hands it to opt->row_writer, or to the LOB file writer in LOB runs; then counts the
// row and clears the row state. Returns RTN_OK, RTN_MAXROWS, RTN_RESTART_ROW or the
// failure's code (with the message in opt->message and the detail in tbl->message).
int e2c_end_of_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// Cuts the row buffer into one value per column of the table.
int e2c_parse_export_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// Decodes `length` bytes of column `idx` into the next value of `rec` (at
// rec->column_ct) and advances rec->column_ct. `offset` is the bytes' place in the row
// buffer (for messages). *consumed is -1 when the bytes were used, 0 when not (LOB and
// XMLTYPE placeholders).
int e2c_parse_export_column(option* opt, dump* dp, table* tbl, int idx, const unsigned char* bytes,
                            int offset, int length, record* rec, int* consumed);

// Clears the state of the row being read, for the next row.
void clear_row_state(dump* dp);
