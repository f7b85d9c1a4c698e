// The state of one table's row stream, shared by the row reader and its LOB section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_reader.h"
#include "core/records.h"

// dump.step of the Data Pump row stream: what the next byte is.
enum pump_step : int32_t {
    PUMP_RESTART_ROW = -1,  // the LOB section ended on a byte that starts the next row: read it again
    PUMP_ROW_HEADER = 1,    // a row header: flag byte, row length, column count
    PUMP_COLUMNS = 2,       // the row's values, row-piece headers and LOB section
};

// dump.data_step of the Data Pump row stream: where within a row header, a value or the
// LOB section the next byte stands. The numbers are the ones state dumps print.
enum pump_data_step : int32_t {
    PUMP_IN_ROW_LOB = -14,          // a LOB kept in the row: 0 starts its entry, anything else the next row
    PUMP_IN_ROW_LOB_LENGTH = -13,   // that entry's length; its bytes are passed over
    PUMP_CHUNK_HEADER = -12,        // a chunk header, 0xFF a NULL LOB, 8/9/12 the next row's flag
    PUMP_CHUNK_KIND = -11,          // the header's second byte: 0 ends the table, 4/5 more chunks follow
    PUMP_CHUNK_LENGTH = -10,        // a chunk's 1-byte length, 0xFE for two bytes, 0 or 0xFF ending the LOB
    PUMP_CHUNK_LENGTH_HIGH = -9,    // the high byte of a 2-byte chunk length
    PUMP_CHUNK_LENGTH_LOW = -8,     // its low byte; the chunk follows
    PUMP_AFTER_ZERO = -1,           // the byte after a 0 where a value's length stands, passed over
    PUMP_START = 0,                 // a row's flag or column count, or a value's length (0xFF NULL, 0xFE two bytes)
    PUMP_VALUE_LENGTH_HIGH = 1,     // after 0xFE: the high byte of a 2-byte value length
    PUMP_VALUE_LENGTH_LOW = 2,      // its low byte; the value follows
    PUMP_ROW_LENGTH_HIGH = 8,       // flags 24 to 60 carry the row's length in two bytes, passed over
    PUMP_ROW_LENGTH_LOW = 9,
    PUMP_COLUMN_COUNT = 10,         // after them, the row's column count
};

// dump.is_exists_lob in the Data Pump row stream: whether LOB values follow the row's
// columns (the numbers are the ones state dumps print).
enum pump_lobs : int32_t {
    PUMP_NO_LOBS = 0,        // the row ends with its columns
    PUMP_LOBS_FOLLOW = 1,    // LOB values follow once the row's columns are read
    PUMP_LOBS_UNCOUNTED = 2, // flags 8 and 9: the column count leaves the LOB values out, yet they follow
};

// After a column: what the look for a row-piece header found.
enum piece_status : int32_t {
    PIECE_NONE = 0,      // no header here: the row's next column follows
    PIECE_GOES_ON = 1,   // a header was read and the row goes on in the next piece
    PIECE_ENDS_ROW = 2,  // the header (with a split value's continuation) ended the row
};

// Where the row being read stands among its row pieces. Rows of flags 8, 9, 24 and 25
// may hold more columns than one piece: a header between pieces gives the next piece's
// column count, and a value may be split over it.
struct row_pieces {
    bool may_go_on = false;  // the row's flag allows further pieces
    int header_width = 0;    // a header's bytes: 2 behind flags 8 and 9, 4 behind 24 and 25
    int piece_end = 0;       // columns read when the next header is due
    bool last = false;       // a header marked the last piece, or the last ordinary column is read
    bool split = false;      // the value before the next header goes on behind it
    piece_status status = PIECE_NONE;  // what the latest look for a header found
};

// A large zeroed buffer straight from the system: its pages come zeroed and cost
// nothing until rows fill them, where clearing the 6 MB row buffer of every table (as a
// vector or calloc of a reused heap block does) took most of a small dump's time.
class zeroed_buffer {
public:
    zeroed_buffer() = default;
    zeroed_buffer(const zeroed_buffer&) = delete;
    zeroed_buffer& operator=(const zeroed_buffer&) = delete;
    ~zeroed_buffer() { release(); }
    bool allocate(size_t n);
    unsigned char* data() const { return bytes_; }

private:
    void release();
    unsigned char* bytes_ = nullptr;
    size_t size_ = 0;
};

// One table's row stream: the records it works with, the row buffer, the chunk buffer
// and the decoded values of the current row.
struct pump_stream {
    const option* opt = nullptr;
    dump* dp = nullptr;
    table* tbl = nullptr;
    byte_reader r;
    zeroed_buffer row;
    std::vector<unsigned char> chunk;
    record rec{};
    int row_columns = 0;  // the row's column count n, raised by later row pieces
    int hi = 0;           // first byte of a two-byte length
    int entry = 0;        // row offset of the latest value's length prefix
    int row_flag = 0;     // the row's first byte: how its header, pieces and LOB values lie
    bool rows_begun = false;    // a row flag came since the data began or a 1 or 4: a 0 then ends the data
    bool single_chunk = false;  // flag 12: each LOB value is one chunk
    row_pieces pieces;
    bool end_of_table = false;
    bool has_lobs = false;
    bool observing = false;  // a value observer is told where the row's bytes came from
    int lob_total = 0;  // LOB and LONG RAW columns
    std::vector<int> lob_columns;  // column index of each LOB ordinal
    // For the value observer: the LOB value being read (row, ordinal) and the reader's
    // LOB count at its first chunk.
    uint64_t lob_row = 0;
    int lob_ordinal = -1;
    int64_t lob_start = 0;
};

// Appends bytes to the row buffer; RTN_OVERFLOW (message in opt->out->message) when the row
// would outgrow it.
int expdp_append_row(pump_stream& s, const unsigned char* bytes, int n);

// The row is complete: hands it to the row parser and writer; the next byte starts a row
// header (PUMP_ROW_HEADER, PUMP_START).
int expdp_end_record(pump_stream& s);

// After a row's ordinary columns: its LOB values follow in chunks.
void expdp_enter_lob_section(pump_stream& s);

// One byte of the LOB section (PUMP_IN_ROW_LOB to PUMP_CHUNK_LENGTH_LOW).
int expdp_lob_byte(pump_stream& s, int b);
