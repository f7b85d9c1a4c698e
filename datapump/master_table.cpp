// Recognises the export job's master table among the tables of a dump.
#include "datapump/expdp_ddl.h"
#include "datapump/table_select.h"

namespace {

// The columns that only a job's master table has together; the positions of the
// last seven are kept for listings.
constexpr const char* JOB_COLUMNS[] = {
    "SCN",           "SEED",           "OPERATION",      "BASE_OBJECT_NAME", "BASE_OBJECT_SCHEMA",
    "BASE_OBJECT_TYPE", "PARTITION_NAME", "SUBPARTITION_NAME", "COMPLETED_ROWS", "PROCESS_ORDER",
};
constexpr int JOB_COLUMN_CT = sizeof JOB_COLUMNS / sizeof JOB_COLUMNS[0];

int position_of(const table* tbl, const char* name)
{
    for (int i = 0; i < tbl->column_ct; ++i) {
        if (expdp_name_equal_nocase(tbl->columns[i].name, name)) return i;
    }
    return -1;
}

}  // namespace

bool e2c_is_master_table(const table* tbl, expdp_master_columns* out)
{
    int32_t at[JOB_COLUMN_CT];
    for (int k = 0; k < JOB_COLUMN_CT; ++k) {
        at[k] = position_of(tbl, JOB_COLUMNS[k]);
        if (at[k] < 0) return false;
    }
    if (out != nullptr) *out = {at[3], at[4], at[5], at[6], at[7], at[8], at[9]};
    return true;
}
