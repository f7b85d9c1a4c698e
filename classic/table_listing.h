// The listing of a dump's tables, partitions and subpartitions (LIST=Y).
#pragma once

#include <string>

#include "core/records.h"

// Gives a partitioned table without rows of its own the rows of its partitions, and a
// partition without rows those of its subpartitions.
void listing_sum_partitions(catalogue* cat);

// The listing text in Shift-JIS, as printed to standard output. `damaged`: some table
// could not be read whole, marked in the catalogue or not.
std::string listing_text(const catalogue* cat, bool damaged = false);
