// Listings of Data Pump dumps: the job's master-table rows name the partitions and
// subpartitions whose documents carry no names, and the listing text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "datapump/expdp_ddl.h"

constexpr int MAX_MASTER_ROWS = 1000;

struct expdp_master_row {
    std::string owner;
    std::string table;
    std::string partition;
    std::string subpartition;
    int64_t process_order = 0;
    int64_t completed_rows = 0;
};

// What opt->out->master_columns points to while a master table's rows are read.
struct expdp_master_rows {
    expdp_master_columns at{};
    std::vector<expdp_master_row> rows;
};

// The row writer of listing runs: keeps each master row that names a partition or
// subpartition of a table (at most MAX_MASTER_ROWS).
int expdp_collect_master_row(const option* opt, dump* dp, table* tbl, record* rec);

// Names the partition entries after the master rows with the same owner, table and
// row count (in process order), turns those with a subpartition into subpartition
// entries under an added partition entry, and sums row counts upward.
void expdp_name_partitions(catalogue* cat, std::vector<expdp_master_row> rows);

// The listing text in Shift-JIS, with the partition numbers PARTITION selects by; its
// last line says the dump is not whole when `damaged` (damage no entry shows).
std::string expdp_listing_text(const catalogue* cat, bool damaged = false);
