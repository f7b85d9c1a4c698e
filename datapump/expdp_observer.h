// What a pass that rewrites a Data Pump dump in place learns from the row stream: where
// each value and each LOB chunk of a table's rows stands in the dump file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

struct expdp_piece {
    int64_t offset;  // in the dump file
    int length;
};

struct expdp_observer {
    void* context;
    // A non-NULL value of column `column`, in `count` pieces in file order (a value split
    // across row pieces has two). Told when its row is complete.
    int (*value)(void* context, int column, const expdp_piece* pieces, int count);
    // A data chunk of the row's `lob_ordinal`-th LOB value (0 the first LOB or LONG RAW
    // column of the table), `lob_offset` bytes into the value. Told as it is read, before
    // the values of its row.
    int (*lob_chunk)(void* context, int lob_ordinal, expdp_piece chunk, int64_t lob_offset);
    // The columns whose values are told: wanted[column] != 0 for column < wanted_count;
    // no array tells every column.
    const unsigned char* wanted;
    int wanted_count;
};

// e2c_parse_expdp_data, telling `observer` where the values and chunks stand. The rows
// are parsed as for a conversion, so opt->row_writer must be set.
int e2c_parse_expdp_data_observed(option* opt, FILE* fp, int64_t* position, table* tbl, dump* dp,
                                  const expdp_observer* observer);
