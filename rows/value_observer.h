// The value observer: what a pass that rewrites a Data Pump dump in place (masking)
// needs to know of every byte the reader walks. The Data Pump reader reports, in dump
// order, each byte it consumes exactly once (as one of the roles below), every value of
// a row with the pieces of the dump that hold its bytes, every LOB chunk, and where the
// metadata and each table's data end.
#pragma once

#include <cstdint>

#include "rows/column_plan.h"

// A run of bytes in the dump file.
struct dump_piece {
    int64_t offset = 0;
    int32_t length = 0;
};

// Why the reader consumed a run of bytes.
enum class consumed_role : uint8_t {
    metadata,  // everything outside a table's row data: header blocks, XML documents
    row_data,  // one or more whole rows: row and piece headers, length words, values, LOB chunks
    padding,   // after a table's rows, up to the block boundary where the reader goes on
};

// One non-NULL value of a row (NULLs are not reported). A value split over row pieces
// or blocks has several pieces, in order. `column` is the CREATE TABLE index.
struct observed_value {
    const table_plan* plan = nullptr;
    int32_t column = 0;
    uint64_t row = 0;  // 1-based row number within the table
    bool is_null = false;  // always false today
    const dump_piece* pieces = nullptr;
    int32_t piece_count = 0;
};

// One chunk of a LOB value: `lob_offset` is the chunk's place within the LOB value.
struct observed_lob_chunk {
    const table_plan* plan = nullptr;
    int32_t column = 0;
    uint64_t row = 0;
    int64_t lob_offset = 0;
    dump_piece piece;
};

// A record of calls; any call may be null. Every call returns RTN_OK or a failure code
// that stops the run (message in the option's message). Order: consumed (metadata up
// to the table's rows), table_begin, metadata_end; then for each row its lob_chunk
// calls, its value calls and consumed (row_data up to the row's end); after the rows
// consumed (row_data, padding) and table_data_end; at the run's end consumed (metadata)
// up to the end of the file. consumed runs are contiguous from offset 0.
struct value_observer {
    void* self = nullptr;
    int (*consumed)(void* self, dump_piece bytes, consumed_role role) = nullptr;
    int (*table_begin)(void* self, const table_plan& plan) = nullptr;  // metadata parsed
    int (*metadata_end)(void* self, const table_plan& plan, int64_t offset) = nullptr;
    int (*value)(void* self, const observed_value& v) = nullptr;
    int (*lob_chunk)(void* self, const observed_lob_chunk& chunk) = nullptr;
    int (*table_data_end)(void* self, const table_plan& plan, int64_t offset) = nullptr;
    // Optional: only columns with wanted[column] != 0 (column < wanted_count) get value
    // calls, so a pass that rewrites a few columns pays nothing for the others. Null:
    // every column.
    const uint8_t* wanted = nullptr;
    int32_t wanted_count = 0;
};
