// The classic row parser: a complete row of the row buffer into the record's values,
// handed on through the shared end of a row.
#pragma once

#include "core/records.h"
#include "rows/column_decoder.h"
#include "rows/row_end.h"

// end_of_record_parsed with the classic parser, for every complete classic row of a
// selected table.
int e2c_end_of_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);

// The classic row parser: 16-bit length words, FE FF for NULL.
int e2c_parse_export_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);
