/*
 * Keeps a growable list of table entries, each owning its own column array. Adding an entry hands
 * out the next slot, and setting columns then fills that slot's array, enlarging it when it is too
 * small. Setup must run first, because growth and teardown both rely on the pointers and counts
 * starting at zero.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/records.h"

// Entries are made as a reader meets tables, and get their column arrays when they are
// filled, sized to their table.
int catalogue_setup(catalogue* cat)
{
    std::memset(cat, 0, sizeof *cat);
    return RTN_OK;
}

void catalogue_teardown(catalogue* cat)
{
    // Runs to the capacity, not the count, since a slot past entry_ct can still own a column
    // array. Slots never filled hold null, which free accepts.
    for (int32_t i = 0; i < cat->entry_capacity; ++i) {
        std::free(cat->entries[i].columns);
    }
    std::free(cat->entries);
    cat->entries = nullptr;
    cat->entry_ct = 0;
    cat->entry_capacity = 0;
}

catalogue_entry* catalogue_add_entry(catalogue* cat)
{
    if (cat->entry_ct == cat->entry_capacity) {
        if (cat->entry_capacity > INT32_MAX / 2) {
            return nullptr;
        }
        const int32_t capacity = cat->entry_capacity > 0 ? cat->entry_capacity * 2 : 64;
        auto* grown = static_cast<catalogue_entry*>(
            std::realloc(cat->entries, sizeof(catalogue_entry) * static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            return nullptr;
        }
        std::memset(grown + cat->entry_capacity, 0,
                    sizeof(catalogue_entry) * static_cast<size_t>(capacity - cat->entry_capacity));
        // The array may have moved, so an entry pointer returned by an earlier call must not be
        // used after a call that grows it. Capacity goes 64, 128, 256.
        cat->entries = grown;
        cat->entry_capacity = capacity;
    }
    catalogue_entry& e = cat->entries[cat->entry_ct++];
    // The slot's column array is carried across the clearing below, so a slot handed out again
    // reuses it instead of leaking it.
    column* columns = e.columns;
    const int32_t column_capacity = e.column_capacity;
    std::memset(&e, 0, sizeof e);
    e.columns = columns;
    e.column_capacity = column_capacity;
    return &e;
}

int catalogue_set_columns(catalogue_entry* entry, const column* columns, int32_t count)
{
    if (count < 0 || count > MAX_COLUMNS) {
        return RTN_INVALID;
    }
    if (count > entry->column_capacity || entry->columns == nullptr) {
        // At least one element is allocated, so columns is non-null after success even for a table
        // with no columns.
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
