// One column value of either reader's row buffer into the record's typed value.
#pragma once

#include "core/records.h"

// Decodes `length` bytes of column `idx` into the next value of `rec` (at
// rec->column_ct) and advances rec->column_ct. `offset` is the bytes' place in the row
// buffer (for messages). *consumed is -1 when the bytes were used, 0 when not (LOB and
// XMLTYPE placeholders).
int e2c_parse_export_column(option* opt, dump* dp, table* tbl, int idx, const unsigned char* bytes,
                            int offset, int length, record* rec, int* consumed);
