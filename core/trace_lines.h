// Short trace lines of the readers for the people who support the viewer: which NULL
// values and LOB chunks a row was built from. Only the viewer turns them on, so they can
// never reach the console converter's standard output, which carries the data.
#pragma once

#include <cstdio>

#include "core/records.h"

// Sends trace lines to `out` (the viewer: its standard output), or turns them off (nullptr).
void trace_enable(FILE* out);

// Writes one trace line when tracing is on and the run has diagnostics on (is_debug 1).
void trace_line(const option* opt, const char* format, ...) __attribute__((format(printf, 2, 3)));
