// LIST=Y of the filter: the columns a rule can mask, table by table, with the value each
// holds in the table's first row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"

constexpr size_t MASK_LISTING_LIMIT = 1000;  // entries
constexpr size_t MASK_SAMPLE_LIMIT = 100;    // bytes of a sample

struct mask_listing_entry {
    std::string table;
    std::string column;
    std::string type_text;
    std::string sample;  // Shift-JIS
    int index = 0;       // the column's place in its table
};

struct mask_listing {
    std::vector<mask_listing_entry> entries;
};

// Adds the table's maskable columns (while fewer than MASK_LISTING_LIMIT entries exist)
// and reads its first row from `fp` at *position for their samples. RTN_OK, or RTN_READ
// with the message when the dump cannot be read.
int mask_listing_add(mask_listing* listing, option* opt, FILE* fp, int64_t* position, table* tbl);

// The listing as printed: a heading per table, then a line per column.
std::string mask_listing_text(const mask_listing& listing);
