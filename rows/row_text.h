// Rows formatted straight from a reader's row bytes into delimited text: a plan made
// once per table tells each column's way (text as it stands, fixed-length text, NUMBER,
// DATE, TIMESTAMP), and the reader's cutting loop writes each value into the output buffer as it
// cuts it, with no decoded record in between. Only tables and runs where the line is
// provably the CSV/TSV writer's (rows/csv_field.h) take this way; a row with anything
// else in it (a value too long or damaged) is left to the reader's parser and the
// writer, which also report its failures. The cutting loops write each value with
// rows/row_text_put.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

class text_buffer;

struct row_text_plan;

// A reader's cutting loop that formats: appends the row's line to `out` and returns
// true, or leaves `out` as it was and returns false (the row then takes the parser).
using row_texter = bool (*)(const row_text_plan& plan, const option* opt, const dump* dp, const table* tbl,
                            const unsigned char* row, text_buffer& out);

// How one column's bytes become its field.
enum class text_way : uint8_t {
    varying,  // VARCHAR2, NVARCHAR2: the bytes up to the terminator
    fixed,    // CHAR, NCHAR: that, cut to the declared characters
    number,   // NUMBER, FLOAT
    date,     // DATE, in a fixed DATE_FORMAT
    timestamp,  // TIMESTAMP, with or without a zone (not shown)
};

struct text_column {
    text_way way = text_way::varying;
    bool unconverted = false;  // its text goes out in its own bytes, quoting aside
    bool whole = false;        // varying text of single bytes' terminator: copied whole first
    int32_t charset = 0;       // of its stored bytes
    int32_t length = 0;        // declared length (fixed text)
    uint32_t longest = 0;      // the longest stored value its way writes
};

struct row_text_plan {
    bool settled = false;  // made for the current table
    bool usable = false;   // its rows take the direct way
    row_texter texter = nullptr;
    // The row writer whose lines the direct way writes (rows_text_writer at settling).
    int (*writer)(const option*, dump*, table*, record*) = nullptr;
    char delimiter = ',';
    uint8_t record_end_length = 0;  // of the options' record_end, the line end in files
    std::vector<text_column> columns;  // CREATE TABLE order
};

// The CSV/TSV writer names itself when it is bound, so that the row layer knows a run
// of it without depending on the writers.
void rows_text_writer(int (*writer)(const option*, dump*, table*, record*));

// Settles the plan for the table whose rows begin, for `texter` (null: none). Usable
// when the run writes delimited text with the named writer, nothing else watches the
// rows' values, the table's data keeps the CREATE TABLE order, and every column is of
// a kind the direct way writes, in a set whose ASCII the output takes as it stands.
void row_text_settle(row_text_plan& plan, row_texter texter, const option* opt, const table* tbl);

// The longest text a row's value may have on the direct way; longer ones take the parser.
constexpr int32_t ROW_TEXT_LONGEST = 4000;
