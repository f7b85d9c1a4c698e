// Starts the reader that fits the identified dump.
#pragma once

#include "core/records.h"

// Runs the classic or Data Pump driver for opt->dump_kind; the result is the driver's.
int run_driver(option* opt, catalogue* cat);

// Sees each row before the writer takes it (a progress display).
using row_watch = void (*)(void* context, const dump* dp, const table* tbl);

// run_driver() with `watch` called for every row written.
int run_driver_watched(option* opt, catalogue* cat, row_watch watch, void* context);
