// Decoding the Korean and Chinese sets to 16-bit code units through tables built once
// per set from the C library's converter, walking the text by the set's own character
// boundaries (values/charset_east_asian_lead.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "values/charset_table.h"

struct east_asian_table;

// The decoding table of a set whose layout is East Asian, built on first use and kept
// for the life of the process. Never null; when the C library lacks the set, the table
// is empty and every non-ASCII character decodes as U+FFFD.
const east_asian_table& east_asian_table_for(const oracle_charset& cs);

// False when the table had to stay empty.
bool east_asian_table_ok(const east_asian_table& t);

// Decodes the text and appends its code units (surrogate pairs beyond the BMP); returns
// the number of characters that became U+FFFD: bytes that start no whole character
// (each on its own, so a following ASCII byte stays itself) and whole characters the
// set does not define.
size_t east_asian_to_units(const east_asian_table& t, std::string_view in, std::u16string& out);
