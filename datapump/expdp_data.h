// The rows of one Data Pump table: the byte stream after the table's metadata, rebuilt
// row by row in the row-buffer layout the row parser reads.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

// Reads the table's rows from `fp`, which stands at *position (the byte after the
// metadata), handing each complete row to the row parser and writer. `dp` is the run's dump
// state. On every return the file and *position move to the first 4096-byte boundary
// at or after the last byte read, so that the block scan stays aligned.
// Returns 0 when the table's data ended, RTN_SEEK when the file cannot be positioned,
// RTN_READ on a short value or chunk, RTN_ERROR when the LOB column asked for is
// missing (message in opt->out->message), or what the row parser and writer returned.
int e2c_parse_expdp_data(const option* opt, FILE* fp, int64_t* position, table* tbl, dump* dp);

// 0 when `read` columns complete the row's `row_columns`, or when only LOB columns (the
// last of the table) remain; -1 when an ordinary column is still to come.
int column_pending(const table* tbl, int read, int row_columns);

// The first 4096-byte boundary at or after `position`.
int64_t expdp_next_block(int64_t position);
