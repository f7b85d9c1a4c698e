#include <cstdlib>
#include <cstring>

#include "core/records.h"

int catalogue_setup(catalogue* cat)
{
    std::memset(cat, 0, sizeof *cat);
    for (auto& entry : cat->entries) {
        entry.columns = static_cast<column*>(std::calloc(MAX_COLUMNS, sizeof(column)));
        if (entry.columns == nullptr) {
            catalogue_teardown(cat);
            return RTN_NOMEMORY;
        }
    }
    return RTN_OK;
}

void catalogue_teardown(catalogue* cat)
{
    for (auto& entry : cat->entries) {
        std::free(entry.columns);
        entry.columns = nullptr;
    }
    cat->entry_ct = 0;
}
