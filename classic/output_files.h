// Output files of delimited text runs: one output for the run (a file or standard
// output), or with ALL=Y one file per table.
#pragma once

#include "core/records.h"

// Opens opt->out_file for binary writing, or takes standard output when it is empty
// (also for per-table runs, listing and LOB runs, which open no run output).
// A relative path is taken from the current directory. Returns RTN_OK or RTN_OPEN with
// the message in place.
int open_run_output(option* opt);

// Opens "<folder>/<table>.csv" for a table of an ALL=Y run; the folder is OUT_FILE or
// the current directory, the table name (in the dump's character set) is made a safe
// UTF-8 file name, and a name met before in the run gets "_2", "_3" ... behind it.
// Resets row_ct. Returns RTN_OK or RTN_OPEN with the message in place.
int open_table_file(option* opt, int charset, const char* table_name);

// Closes the current output file, if any, and returns the output to standard output.
void close_output(option* opt);
