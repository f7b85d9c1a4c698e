// The writer sink: where decoded rows go. CSV/TSV, SQL and workbook writers are sinks;
// a reader calls begin once per table whose rows it will hand over, row for each row
// (in dump order, after the row limits), and end when the table's rows stop.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "rows/column_plan.h"

struct row_lobs;

// One decoded field. `text` is what today's text writers print before the output
// character set conversion (texts in the column's charset, numbers and dates as decimal
// and date text, placeholders for LOBs); `typed` carries the numeric or date fields for
// writers that need them (value type VAL_NUMBER, VAL_DATE, VAL_TIMESTAMP ...).
struct row_field {
    field_kind kind = field_kind::null_value;
    const char* text = "";
    int32_t length = 0;
    const value* typed = nullptr;
};

struct row_view {
    uint64_t ordinal = 0;          // 1-based row number within the table
    const row_field* fields = nullptr;  // one per column, CREATE TABLE order
    int32_t count = 0;
    const record* rec = nullptr;   // the same values as the record today's writers take
    const row_lobs* lobs = nullptr;  // the row's LOB bytes when the sink wants them, else null
};

// Why a table's rows ended.
enum class table_status : uint8_t {
    complete,     // its data ended
    row_limit,    // the run's row limit stopped it
    passed_over,  // the reader gave it up (warning already printed)
    failed,       // the run stops with a message in the option's message
};

struct table_end {
    uint64_t rows = 0;  // rows handed to the sink
    table_status status = table_status::complete;
};

// A sink is a record of calls and the sink's own state; every call returns RTN_OK, or a
// failure code that stops the run (with the message in the option's message).
// RTN_MAXROWS from row stops the table as the row limit does.
struct row_sink {
    void* self = nullptr;
    int (*begin)(void* self, const table_plan& plan) = nullptr;
    int (*row)(void* self, const table_plan& plan, const row_view& row) = nullptr;
    int (*end)(void* self, const table_plan& plan, const table_end& end) = nullptr;
    // The reader keeps each row's LOB bytes (rows/lob_capture.h) for this sink.
    bool wants_lobs = false;
};
