// Handles are recognised by the marks written into them when they become usable.
#include <cstring>

#include "memfile/memfile_private.h"

// Compares the marks including their terminating zero, so a longer text with the same beginning
// does not match.
bool mfile_usable(const MFILE* fp)
{
    return fp != nullptr && std::memcmp(fp->signature, MFILE_SIGNATURE, sizeof MFILE_SIGNATURE) == 0;
}

int mfile_check_store(const MFPTR* store, const char* call)
{
    if (store == nullptr ||
        std::memcmp(store->start_signature, MFPTR_START_SIGNATURE, sizeof MFPTR_START_SIGNATURE) != 0)
        return mfile_fail(MFILE_INVALID, "%s() invalid signature", call);
    // A store carries a mark at either end, and both must be intact before its slots are used.
    if (std::memcmp(store->end_signature, MFPTR_END_SIGNATURE, sizeof MFPTR_END_SIGNATURE) != 0)
        return mfile_fail(MFILE_INVALID, "%s() invalid terminator", call);
    return MFILE_OK;
}
