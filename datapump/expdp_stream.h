// The state of one table's row stream, shared by the row reader and its LOB section.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "classic/byte_reader.h"
#include "core/records.h"
#include "datapump/expdp_observer.h"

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
    // With an observer: where the row buffer's bytes came from. Each entry starts a run of
    // row-buffer bytes (first) copied from consecutive dump bytes (second).
    const expdp_observer* observer = nullptr;
    std::vector<std::pair<int, int64_t>> row_map;
    int mapped = 0;  // row-buffer bytes the map covers
    std::vector<expdp_piece> pieces;  // the value being told
    std::vector<int> lob_columns;  // column index of each LOB ordinal
};

// With an observer: records where the row-buffer bytes appended since the last call came
// from. They are always the bytes just read, ending at the reader's position.
void expdp_map_row(pump_stream& s);

// Appends bytes to the row buffer; RTN_OVERFLOW (message in opt->message) when the row
// would outgrow it.
int expdp_append_row(pump_stream& s, const unsigned char* bytes, int n);

// The row is complete: hands it to the row parser and writer.
int expdp_end_record(pump_stream& s);

// After a row's ordinary columns: its LOB values follow in chunks.
void expdp_enter_lob_section(pump_stream& s);

// One byte of the LOB section (data_step -14 to -8).
int expdp_lob_byte(pump_stream& s, int b);
