// Starts the reader that fits the identified dump.
#pragma once

#include "core/records.h"
#include "rows/column_plan.h"

// Runs the classic or Data Pump driver for opt->dump_kind; the result is the driver's.
int run_driver(option* opt, catalogue* cat);

// Sees each row before the writer takes it (a progress display); dp and tbl may be null.
using row_watch = void (*)(void* context, const dump* dp, const table* tbl);

// What a progress display is told: each table whose rows are read (a table without rows
// too) and each row written.
struct run_watch {
    void* context = nullptr;
    void (*table)(void* context, const table_plan& plan) = nullptr;
    row_watch row = nullptr;
};

// run_driver() with `watch` told of every table and row (null: not watched).
int run_driver_watched(option* opt, catalogue* cat, const run_watch* watch);
