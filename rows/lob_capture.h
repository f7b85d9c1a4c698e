// LOB values of the current row kept whole for sinks that need their bytes (workbook
// pictures and thumbnails). Filled only when the sink asks for it, so that the text
// outputs pay nothing.
#pragma once

#include <cstdint>
#include <vector>

constexpr int ROW_LOBS_MAX = 10;                      // LOB values kept per row
constexpr int64_t ROW_LOB_BYTES_MAX = 16 * 1048576;  // bytes kept per value

struct captured_lob {
    int32_t column = -1;         // CREATE TABLE index of the LOB column
    std::vector<unsigned char> bytes;  // the value's first ROW_LOB_BYTES_MAX bytes
    bool too_long = false;       // the value went on beyond them
    bool is_null = false;
};

// The row's captured LOB values in the order the dump holds them; the reader clears
// them (keeping their memory) before each row.
struct row_lobs {
    captured_lob values[ROW_LOBS_MAX];
    int32_t count = 0;
};

// Starts the next LOB value of the row for `column`; false once ROW_LOBS_MAX are held.
bool row_lobs_begin(row_lobs& lobs, int column);

// Appends bytes to the value begun last, up to ROW_LOB_BYTES_MAX (then too_long).
void row_lobs_append(row_lobs& lobs, const unsigned char* bytes, int64_t n);

// Appends bytes to the value of `column`, beginning it when the value begun last is of
// another column (n may be 0: an empty value is begun). Values past ROW_LOBS_MAX are dropped.
void row_lobs_take(row_lobs& lobs, int column, const unsigned char* bytes, int64_t n);

// Forgets the row's values, keeping their buffers for the next row.
void row_lobs_clear(row_lobs& lobs);
