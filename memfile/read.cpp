// Reading from a memory file, through the spill file for the bytes beyond the buffer.
#include <cstdint>

#include "memfile/memfile_private.h"

// Cuts the request to the bytes between position and size, fetches them through mfile_get_bytes
// and moves the position only on success.
size_t mread(void* destination, size_t item_size, size_t item_count, MFILE* fp)
{
    mfile_clear_error();
    if (!mfile_usable(fp)) {
        mfile_fail(MFILE_INVALID, "mread() invalid signature");
        return 0;
    }
    if (destination == nullptr || fp->position < 0 || fp->position >= fp->size) return 0;
    int64_t available = fp->size - fp->position;
    int64_t wanted = available;
    if (item_size == 0 || item_count == 0) wanted = 0;
    else if (item_size <= static_cast<size_t>(available) / item_count)
        wanted = static_cast<int64_t>(item_size * item_count);
    if (wanted == 0) return 0;
    if (mfile_get_bytes(fp, fp->position, static_cast<unsigned char*>(destination), wanted) != MFILE_OK) return 0;
    fp->position += wanted;
    return static_cast<size_t>(wanted);
}
