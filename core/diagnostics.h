// The state dump: what the reader knew when a row could not be decoded, for the people
// who support the programs. Written only with diagnostics on (is_debug 1), to the file
// named by QLV_DEBUG_LOG or else to standard error.
#pragma once

#include <cstdio>

#include "core/records.h"

// Writes the position text, the table definition, the dump state, the main options and a
// hex dump of the first `length` bytes of the row buffer, whose last line shows 16 bytes:
// `row` must hold `length` rounded up to a multiple of 16. Never fails: returns RTN_OK.
int e2c_state_dump(const char* position, const option* opt, const dump* dp, const table* tbl,
                   const unsigned char* row, int length);

// The same into an open stream.
void e2c_state_dump_to(FILE* out, const char* position, const option* opt, const dump* dp,
                       const table* tbl, const unsigned char* row, int length);
