// Matching a table against the names the user selected. Both sides are Shift-JIS:
// the selection as typed, the table's names as converted from the metadata.
#pragma once

#include "core/records.h"

// Equal without regard to the case of ASCII letters; the second byte of a
// double-byte character is compared exactly.
bool expdp_name_equal_nocase(const char* a, const char* b);

// True when the selection names no table, or when an entry names this table (its
// owner, when one was given, and its name).
bool expdp_table_is_named(const option* opt, const table* tbl);
