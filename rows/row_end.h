// The end of a row, shared by both readers: the reader's parser cuts the row buffer
// into values, and the row goes to the sink, the row writer or the LOB file.
#pragma once

#include "core/records.h"
#include "rows/row_text.h"

// A reader's row parser: cuts the row buffer into one value per column of the table.
using row_parser = int (*)(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// Called for every complete row of a selected table (is_end_record set): `parse` decodes
// it, and it goes to the sink or opt->out->row_writer, or to the LOB file writer in LOB runs;
// then the row is counted and the row state cleared (clear_row_state). Returns RTN_OK,
// RTN_MAXROWS or the failure's code (message in opt->out->message, detail in tbl->message).
// `parse` reads nothing but the row, the table, the options and the reader state copied
// with the row, so that a run's worker threads may parse the row. `text`, the reader's
// cut into delimited text (rows/row_text.h), formats the rows of tables whose plan
// allows it in place of the parser and the writer.
int end_of_record_threadable(row_parser parse, row_texter text, const option* opt, dump* dp, table* tbl,
                             const unsigned char* row, record* rec);

// Reports the failure `rc` of the output a row went to, as for every row: the state
// dump, and the message with the table's detail. Returns rc.
int end_of_record_output_failed(const option* opt, dump* dp, table* tbl, const unsigned char* row, const record* rec,
                                int rc);

// Columns the row does not hold become NULL values: Oracle leaves trailing NULLs out of
// a row, and a LONG value ends a classic row. The record then carries one value per
// column.
void fill_missing_values(const table* tbl, record* rec);

// Clears the state of the row being read, for the next row; the reader sets its own
// data step (the two readers' steps mean different things by the same numbers).
void clear_row_state(dump* dp);

// The column of the value at data position j (classic tables whose INSERT INTO lists
// the columns in another order than CREATE TABLE).
inline int data_column(const table* tbl, int j)
{
    return tbl->data_order_ct > 0 ? tbl->data_order[j] : j;
}

// The number of values a row of the table's data holds.
inline int data_value_count(const table* tbl)
{
    return tbl->data_order_ct > 0 ? tbl->data_order_ct : tbl->column_ct;
}
