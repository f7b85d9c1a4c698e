// Output files of delimited text runs: one output for the run (a file or standard
// output), or with ALL=Y one file per table.
#pragma once

#include <string>

#include "core/records.h"

// Opens opt->out_file for binary writing, or takes standard output when it is empty
// (also for per-table runs, listing, LOB and workbook runs, which open no run output).
// A relative path is taken from the current directory. Returns RTN_OK or RTN_OPEN with
// the message in place.
int open_run_output(const option* opt);

// Opens "<folder>/<table>.csv" for a table of an ALL=Y run (the file is made at its
// first byte or by create_table_file); the folder is OUT_FILE or
// the current directory, the table name (in the dump's character set) is made a safe
// UTF-8 file name, and a name met before in the run gets "_2", "_3" ... behind it.
// Resets row_ct. Returns RTN_OK or RTN_OPEN with the message in place.
int open_table_file(const option* opt, int charset, const char* table_name);

// Makes the file open_table_file opened now, before its first byte, so that a table
// without rows still gets its file. RTN_OK (also when no table file is open) or RTN_OPEN
// with the message in place.
int create_table_file(const option* opt);

// "<folder>/<name>.<extension>", or with "_2", "_3" ... behind the name when that path was
// handed out before in this run, so no file of the run overwrites another.
std::string unused_path(const std::string& folder, const std::string& name, const std::string& extension);

// Writes what is pending, closes the current output file (standard output is only
// flushed) and returns the output to standard output. RTN_WRITE, with its message,
// when this or any earlier write of the run failed; callers in the middle of a run may
// leave it to the last close to report.
int close_output(const option* opt);

// The last close of a run that ended with rc: rc when the output closes cleanly or the
// run failed otherwise (its message kept); else RTN_WRITE with the write's message,
// also in place of a row's failure that a write caused.
int finish_output(const option* opt, int rc);
