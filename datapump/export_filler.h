// Row pieces of Data Pump rows: tables with more columns than one row piece holds
// carry row-piece headers between column values, and a value may be split across one.
#pragma once

#include "core/byte_reader.h"
#include "core/records.h"

// dump.filler_status after a column: what the look for a row-piece header found.
enum piece_status : int32_t {
    PIECE_NONE = 0,      // no header here: the row's next column follows
    PIECE_GOES_ON = 1,   // a header was read and the row goes on in the next piece
    PIECE_ENDS_ROW = 2,  // the header (with a split value's continuation) ended the row
};

// Reads, at a column boundary of the row being collected, a row-piece header and (for
// a split value) the continuation that follows it, and sets dp->filler_status to a
// piece_status. The header stays out of the row buffer `row` (ROW_BUFFER_SIZE bytes);
// a continuation is joined to the row's last value, whose length prefix stands at row
// offset `entry` and whose bytes were the last read, or takes the place of a NULL there.
// `*expected` is the row's column count, raised by the columns the new piece brings.
// Returns RTN_OK, RTN_READ, RTN_OVERFLOW or RTN_ERROR (message in tbl->message).
int e2c_parse_export_filler(byte_reader& r, table* tbl, dump* dp, int* expected, unsigned char* row, int entry);

// The Data Pump row parser: the row buffer (1-byte or 0xFE-prefixed lengths, 0xFF
// NULLs; no row-piece headers) into one value per column of the table.
int e2c_parse_pump_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec);
