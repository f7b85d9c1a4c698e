// LONG and LOB values: the chosen LOB column's bytes (LOB_COLUMN_NAME runs), the LOB
// files, and the capture buffers kept for workbook thumbnails.
#pragma once

#include <cstdint>

#include "core/records.h"

// Appends n bytes of the LOB value with this ordinal to opt->out->lob_buffer when it is the
// chosen LOB column of a LOB run. RTN_OK or RTN_NOMEMORY.
int e2c_load_lob(const option* opt, int ordinal, const unsigned char* bytes, int n);

// Writes opt->out->lob_buffer into the row's LOB file and empties it. RTN_OK, RTN_OPEN or
// RTN_WRITE (message in opt->out->message).
int lob_file_write(const option* opt, dump* dp, table* tbl, record* rec);

// Data Pump: closes a LOB value after its last chunk and ends the row after the last
// LOB value.
int e2c_end_of_lob(const option* opt, dump* dp, table* tbl);
