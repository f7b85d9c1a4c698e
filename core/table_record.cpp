#include <new>
#include <utility>
#include <vector>

#include "core/records.h"

// A reader meets a table record per table (per metadata document in a Data Pump dump): a
// clear touches only the columns the last table used, not a record of MAX_COLUMNS.
void table_clear(table* tbl)
{
    std::vector<column> columns = std::move(tbl->columns);
    std::vector<int32_t> order = std::move(tbl->data_order);
    *tbl = table{};
    columns.clear();
    order.clear();
    tbl->columns = std::move(columns);
    tbl->data_order = std::move(order);
}

column* table_next_column(table* tbl)
{
    if (tbl->column_ct < 0 || tbl->column_ct >= MAX_COLUMNS) {
        return nullptr;
    }
    const auto at = static_cast<size_t>(tbl->column_ct);
    try {
        if (tbl->columns.size() <= at) {
            tbl->columns.resize(at + 1);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    tbl->columns[at] = column{};
    return &tbl->columns[at];
}
