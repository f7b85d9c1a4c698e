#include <cstdlib>
#include <cstring>

#include "core/records.h"

// Entries get their column arrays when they are filled, sized to their table: a run
// lists a handful of tables, not MAX_CATALOGUE of MAX_COLUMNS columns each.
int catalogue_setup(catalogue* cat)
{
    std::memset(cat, 0, sizeof *cat);
    return RTN_OK;
}

void catalogue_teardown(catalogue* cat)
{
    for (auto& entry : cat->entries) {
        std::free(entry.columns);
        entry.columns = nullptr;
        entry.column_capacity = 0;
    }
    cat->entry_ct = 0;
}

int catalogue_set_columns(catalogue_entry* entry, const column* columns, int32_t count)
{
    if (count < 0 || count > MAX_COLUMNS) {
        return RTN_INVALID;
    }
    if (count > entry->column_capacity || entry->columns == nullptr) {
        const int32_t capacity = count > 0 ? count : 1;
        auto* grown = static_cast<column*>(std::realloc(entry->columns, sizeof(column) * static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            return RTN_NOMEMORY;
        }
        entry->columns = grown;
        entry->column_capacity = capacity;
    }
    if (count > 0) {
        std::memmove(entry->columns, columns, sizeof(column) * static_cast<size_t>(count));
    }
    entry->column_ct = count;
    return RTN_OK;
}
