// A reader's link to the run's hooks for one walk: the plan of the table being read,
// the fields handed to the sink, the row's captured LOBs and the progress counters.
// Both readers own one per walk and reach it through dump.rows.
#pragma once

#include <cstdint>
#include <vector>

#include "rows/column_plan.h"
#include "rows/lob_capture.h"
#include "rows/row_hooks.h"

struct row_output {
    row_hooks* hooks = nullptr;  // the run's hooks (option.hooks), may be null
    table_plan plan;
    bool planned = false;        // plan holds the current table
    bool begun = false;          // the sink's begin was called for it
    bool to_sink = false;        // the current table's rows go to the sink
    std::vector<row_field> fields;
    row_lobs lobs;
    uint64_t table_rows = 0;     // rows handed over for the current table
    uint64_t run_rows = 0;       // rows handed over in the walk
    int64_t next_report = 0;     // byte position of the next progress report
};

// Binds the walk's output to the run's hooks.
void rows_attach(row_output& out, option* opt);

// A table's rows begin: builds its plan (when any hook is set) and calls the sink's
// begin. A Data Pump job's master table is planned for the observer but its rows stay
// with option.row_writer (the listing collects them). RTN_OK or the hook's code.
int rows_table_begin(row_output& out, const dump& dp, const table& tbl, bool master_table = false);

// A decoded row: to the sink of a begun table, else to option.row_writer. The sink path
// counts option.row_ct. Returns the sink's or writer's code.
int rows_deliver(row_output& out, option* opt, dump* dp, table* tbl, record* rec);

// The table's rows end; calls the sink's end once for a begun table.
int rows_table_end(row_output& out, table_status status);

// True when the sink keeps the rows' LOB bytes.
inline bool rows_want_lobs(const row_output* out)
{
    return out != nullptr && out->hooks != nullptr && out->hooks->sink != nullptr && out->hooks->sink->wants_lobs;
}

// Reports progress when `bytes_read` passed the next report's position (every 1 MiB);
// `force` reports at once. Returns 0, or the hook's stop request as RTN_ERROR.
int rows_progress(row_output& out, const option* opt, int64_t bytes_read, bool force);
