// The state of one table's row stream, shared by the row reader and its LOB section.
#pragma once

#include <cstdint>
#include <vector>

#include "core/byte_reader.h"
#include "core/records.h"

// One table's row stream: the records it works with, the row buffer, the chunk buffer
// and the decoded values of the current row.
struct pump_stream {
    option* opt = nullptr;
    dump* dp = nullptr;
    table* tbl = nullptr;
    byte_reader r;
    std::vector<unsigned char> row;
    std::vector<unsigned char> chunk;
    record rec{};
    int row_columns = 0;  // the row's column count n, raised by later row pieces
    int hi = 0;           // first byte of a two-byte length
    bool end_of_table = false;
    bool has_lobs = false;
    int lob_total = 0;  // LOB and LONG RAW columns
    std::vector<int> lob_columns;  // column index of each LOB ordinal
    // For the value observer: the LOB value being read (row, ordinal) and the reader's
    // LOB count at its first chunk.
    uint64_t lob_row = 0;
    int lob_ordinal = -1;
    int64_t lob_start = 0;
};

// Appends bytes to the row buffer; RTN_OVERFLOW (message in opt->message) when the row
// would outgrow it.
int expdp_append_row(pump_stream& s, const unsigned char* bytes, int n);

// The row is complete: hands it to the row parser and writer.
int expdp_end_record(pump_stream& s);

// After a row's ordinary columns: its LOB values follow in chunks.
void expdp_enter_lob_section(pump_stream& s);

// One byte of the LOB section (data_step -14 to -8).
int expdp_lob_byte(pump_stream& s, int b);
