// Which tables and partitions of a classic dump are selected, and the table catalogue.
#pragma once

#include <string>

#include "classic/classic_walk.h"

// At a CREATE TABLE: selects the table by the run's mode, opens its file in ALL=Y runs,
// appends it to the catalogue in listing runs and finds the LOB column in LOB runs.
int select_table(classic_walk& w);

// At a partition statement (kind CAT_PARTITION or CAT_SUBPARTITION) with its name in the
// dump's character set.
void on_partition(classic_walk& w, const std::string& name, int kind);

// Position of the named LOB column among the table's BLOB, CLOB and NCLOB columns, in the
// order of its row data, or -1.
int find_lob_column(const table* tbl, const char* name);
