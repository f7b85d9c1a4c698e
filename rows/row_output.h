// A reader's link to the run's hooks for one walk: the plan of the table being read,
// the fields handed to the sink, the row's captured LOBs and the progress counters.
// Both readers own one per walk and reach it through dump.rows.
#pragma once

#include <cstdint>
#include <vector>

#include "rows/column_plan.h"
#include "rows/lob_capture.h"
#include "rows/row_hooks.h"
#include "rows/row_text.h"

// Where bytes of the reader's row buffer came from in the dump.
struct row_place {
    int32_t row_offset = 0;
    int64_t dump_offset = 0;
    int32_t length = 0;
};

struct row_output {
    row_hooks* hooks = nullptr;  // the run's hooks (output_sink.hooks), may be null
    int32_t out_charset = CS_UNKNOWN;  // the run's output set, where the plan's converters lead
    table_plan plan;
    bool planned = false;        // plan holds the current table
    bool begun = false;          // the sink's begin was called for it
    bool to_sink = false;        // the current table's rows go to the sink
    std::vector<row_field> fields;
    // The current table's rows into delimited text straight from the reader's cut,
    // settled at its first row.
    row_text_plan text;
    row_lobs lobs;
    uint64_t table_rows = 0;     // rows handed over for the current table
    uint64_t run_rows = 0;       // rows handed over in the walk
    int64_t next_report = 0;     // byte position of the next progress report
    // Where the row being ended stops in the dump (Data Pump): a row the THREADS workers
    // fail on is found later, and the run goes on from where one thread would stand.
    int64_t row_end = 0;
    // Value observer (Data Pump): places of the row buffer's bytes, how far the dump
    // has been reported consumed, and scratch pieces.
    std::vector<row_place> places;
    int64_t consumed_to = 0;
    std::vector<dump_piece> pieces;
};

inline bool rows_observing(const row_output* out)
{
    return out != nullptr && out->hooks != nullptr && out->hooks->observer != nullptr;
}

// Notes that the row buffer's bytes from row_offset on came from dump_offset (places
// beyond row_offset, left from a longer row before, are forgotten).
void rows_place(row_output& out, int32_t row_offset, int64_t dump_offset, int32_t length);

// A value of `column` in row `row`: `length` bytes at row_offset of the row buffer and,
// for a value split over a row-piece header, more_length bytes at more_offset.
int rows_observe_value(row_output& out, int column, uint64_t row, int32_t row_offset, int32_t length,
                       int32_t more_offset = 0, int32_t more_length = 0);

// A LOB chunk of `column` read from dump_offset, lob_offset bytes into its value.
int rows_observe_lob(row_output& out, int column, uint64_t row, int64_t lob_offset, int64_t dump_offset,
                     int32_t length);

// The reader has consumed the dump up to `end` (exclusive); reports the bytes since the
// last report.
int rows_consumed(row_output& out, int64_t end, consumed_role role);

// The current table's metadata ends / its data ends at `offset`.
int rows_metadata_end(row_output& out, int64_t offset);
int rows_table_data_end(row_output& out, int64_t offset);

// Binds the walk's output to the run's hooks.
void rows_attach(row_output& out, const option* opt);

// A table's rows begin: builds its plan (when any hook is set) and calls the sink's
// begin. A Data Pump job's master table is planned for the observer but its rows stay
// with output_sink.row_writer (the listing collects them). RTN_OK or the hook's code.
int rows_table_begin(row_output& out, const dump& dp, const table& tbl, bool master_table = false);

// A decoded row: to the sink of a begun table, else to output_sink.row_writer. The sink path
// counts output_sink.row_ct. Returns the sink's or writer's code.
int rows_deliver(row_output& out, const option* opt, dump* dp, table* tbl, record* rec);

// A row a reader finds by its lengths alone, on one thread: cut straight into the run's
// output when its table's rows take the direct way (rows/row_text.h) and nothing but
// the output watches them (no row limit, progress report or worker threads), without
// the end-of-row layers; `dp` is the reader's state between rows, as it stays. Counts
// the row as they would (row_ct, the table's record_ct). False when the row must go
// the ordinary way; true when taken, with *rc RTN_OK or the output's failure, reported.
bool rows_text_lane(row_output& out, const option* opt, dump* dp, table* tbl, const unsigned char* row, int32_t length,
                    record* rec, int* rc);

// The table's rows end; calls the sink's end once for a begun table. Returns the
// failure of a row still with the THREADS workers first (the table then ends as failed),
// else the sink's code.
int rows_table_end(row_output& out, table_status status);

// True when the sink keeps the rows' LOB bytes.
inline bool rows_want_lobs(const row_output* out)
{
    return out != nullptr && out->hooks != nullptr && out->hooks->sink != nullptr && out->hooks->sink->wants_lobs;
}

// Reports progress when `bytes_read` passed the next report's position (every 1 MiB);
// `force` reports at once. Returns 0, or the hook's stop request as RTN_ERROR.
int rows_progress(row_output& out, const option* opt, int64_t bytes_read, bool force);
