// The rows of one ruled table, read by the Data Pump reader while the masking pass is
// told where each value and LOB chunk stands.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"
#include "mask/mask_pass.h"

// Reads the table's rows from `fp` at *position (the byte after its metadata) and masks
// them through `pass`; *position ends at the next block boundary after the rows. RTN_OK,
// or a failure code with a message naming the table in opt->out->message.
int mask_data_pass(option* opt, FILE* fp, int64_t* position, table* tbl, mask_pass* pass);
