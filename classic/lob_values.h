// LONG and LOB values: the chosen LOB column's bytes (LOB_COLUMN_NAME runs), the LOB
// files, and the capture buffers kept for workbook thumbnails.
#pragma once

#include <cstdint>

#include "core/records.h"

constexpr int LOB_CAPTURE_ARRAYS = 10;

// LOB values of the current row kept whole for workbook thumbnails: filled only for Excel
// output with thumbnails on, so that other outputs pay nothing.
constexpr int32_t LOB_CAPTURE_BYTES = 16 * 1048576;  // bytes kept per value

struct lob_capture {
    unsigned char* arrays[LOB_CAPTURE_ARRAYS];  // owned, grown as needed
    int32_t lengths[LOB_CAPTURE_ARRAYS];
    int32_t sizes[LOB_CAPTURE_ARRAYS];          // allocated bytes of each array
    int32_t too_long[LOB_CAPTURE_ARRAYS];       // 1: the value went on beyond LOB_CAPTURE_BYTES
    int32_t in_use;                             // 1 when the run captures
    int32_t count;                              // values begun in this row
};

// Appends n bytes of the LOB value with this ordinal to opt->lob_buffer when it is the
// chosen LOB column of a LOB run. RTN_OK or RTN_NOMEMORY.
int e2c_load_lob(option* opt, int ordinal, const unsigned char* bytes, int n);

// Writes opt->lob_buffer into the row's LOB file and empties it. RTN_OK, RTN_OPEN or
// RTN_WRITE (message in opt->message).
int lob_file_write(option* opt, dump* dp, table* tbl, record* rec);

// Data Pump: closes a LOB value after its last chunk and ends the row after the last
// LOB value.
int e2c_end_of_lob(option* opt, dump* dp, table* tbl);

// Empties the capture and switches it on for Excel output with thumbnails. RTN_OK.
int lob_capture_setup(option* opt, lob_capture* capture, int wanted);
// Appends n bytes (n may be 0: the value is begun, empty) to the row's LOB value with this
// ordinal (0-based in the row); values past LOB_CAPTURE_ARRAYS are not kept. Bytes beyond
// LOB_CAPTURE_BYTES, or that memory cannot hold, mark the value too long. RTN_OK.
int lob_capture_append(option* opt, lob_capture* capture, int ordinal, const unsigned char* bytes, int n);
// Forgets the row's values, keeping the arrays for the next row.
void lob_capture_clear(lob_capture* capture);
void lob_capture_release(option* opt, lob_capture* capture);
