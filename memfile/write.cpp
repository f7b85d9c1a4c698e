// Writing to a memory file: the buffer grows in steps until the spill threshold, after which
// the bytes beyond the buffer go to the spill file.
#include <cstdint>
#include <cstring>
#include <new>

#include "memfile/memfile_private.h"

namespace {

// Bytes the buffer grows by for an item of `item` bytes in a write that started at `start`:
// the least whole number of steps that takes start + amount past capacity + item.
int64_t growth_amount(const MFILE* fp, int64_t start, int64_t item)
{
    int64_t step = fp->capacity >= MFILE_BIG_CAPACITY ? MFILE_BIG_STEP
                                                      : static_cast<int64_t>(fp->growth_step) * fp->growth_multiplier;
    int64_t must_exceed = fp->capacity + item - start;
    return (must_exceed / step + 1) * step;
}

int grow_buffer(MFILE* fp, int64_t added)
{
    int64_t wanted = fp->capacity + added;
    unsigned char* bigger = wanted <= MFILE_MAX_CAPACITY
                                ? new (std::nothrow) unsigned char[static_cast<size_t>(wanted)]()
                                : nullptr;
    if (bigger == nullptr) {
        fp->state = MFILE_NOMEMORY;
        return mfile_fail(MFILE_NOMEMORY, "ERROR: mwrite() malloc() length=%lld", static_cast<long long>(wanted));
    }
    std::memcpy(bigger, fp->buffer.get(), static_cast<size_t>(fp->capacity));
    fp->buffer.reset(bigger);
    fp->capacity = static_cast<int>(wanted);
    fp->growth_step = static_cast<int>(added);
    return MFILE_OK;
}

// Makes room in memory for an item at `offset`, or switches the file to its spill file when
// the grown buffer would reach the threshold.
int make_room(MFILE* fp, int64_t start, int64_t offset, int64_t item)
{
    if (fp->in_memory != MFILE_ALL_IN_MEMORY || offset + item <= fp->capacity - 1) return MFILE_OK;
    int64_t added = growth_amount(fp, start, item);
    if (fp->disk_fp && fp->capacity + added >= fp->spill_threshold) {
        fp->in_memory = MFILE_SPILLED;
        return MFILE_OK;
    }
    return grow_buffer(fp, added);
}

}  // namespace

size_t mwrite(const void* data, size_t item_size, size_t item_count, MFILE* fp)
{
    mfile_clear_error();
    if (!mfile_usable(fp)) {
        mfile_fail(MFILE_INVALID, "mwrite() invalid signature");
        return 0;
    }
    if (item_size == 0 || item_count == 0) return 0;
    if (data == nullptr || item_size > static_cast<size_t>(INT64_MAX) / item_count) {
        mfile_fail(MFILE_INVALID, "mwrite() invalid length");
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto item = static_cast<int64_t>(item_size);
    int64_t offset = fp->position;
    for (size_t i = 0; i < item_count;) {
        // Items that need no growth decision are moved in one piece.
        int64_t rest = static_cast<int64_t>(item_count - i) * item;
        if (fp->in_memory != MFILE_ALL_IN_MEMORY || offset + rest <= fp->capacity - 1) {
            if (mfile_put_bytes(fp, offset, bytes + i * item_size, rest) != MFILE_OK) return 0;
            offset += rest;
            break;
        }
        if (make_room(fp, fp->position, offset, item) != MFILE_OK) return 0;
        if (mfile_put_bytes(fp, offset, bytes + i * item_size, item) != MFILE_OK) return 0;
        offset += item;
        ++i;
    }
    fp->position = offset;
    if (offset > fp->size) fp->size = offset;
    return item_count;
}
