// The row parser: a complete row of the row buffer into the record's values, handed to
// the run's row writer.
#pragma once

#include "core/records.h"
#include "rows/column_decoder.h"

// Called for every complete classic row of a selected table (is_end_record set):
// decodes it and hands it to the sink or opt->row_writer, or to the LOB file writer in
// LOB runs; then counts the row and clears the row state. Returns RTN_OK, RTN_MAXROWS or
// the failure's code (message in opt->message, detail in tbl->message).
int e2c_end_of_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// A reader's row parser: cuts the row buffer into one value per column of the table.
using row_parser = int (*)(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// e2c_end_of_record for a reader whose rows `parse` cuts (the Data Pump reader's own).
int end_of_record_parsed(row_parser parse, option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// The classic row parser: 16-bit length words, FE FF for NULL.
int e2c_parse_export_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// Columns the row does not hold become NULL values: Oracle leaves trailing NULLs out of
// a row, and a LONG value ends a classic row. The record then carries one value per
// column.
void fill_missing_values(const table* tbl, record* rec);

// Clears the state of the row being read, for the next row.
void clear_row_state(dump* dp);
