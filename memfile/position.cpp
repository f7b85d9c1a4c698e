// Moving and telling the position of a memory file. Positions reach only as far as the
// buffer; reading on past it goes through the spill file.
#include <cstdint>

#include "memfile/memfile_private.h"

int mseek(MFILE* fp, int64_t offset, int origin)
{
    mfile_clear_error();
    if (!mfile_usable(fp)) return mfile_fail(MFILE_INVALID, "mseek() invalid signature");
    int64_t base = 0;
    switch (origin) {
    case MSEEK_SET: base = 0; break;
    case MSEEK_CUR: base = fp->position; break;
    case MSEEK_END: base = fp->size; break;
    default: return mfile_fail(MFILE_INVALID, "mseek() invalid origin (%d)", origin);
    }
    // Offsets from the caller are untrusted; keep the sum from overflowing.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0 || base + offset > fp->capacity)
        return mfile_fail(MFILE_NOTFOUND, "mseek() position out of range (%lld)",
                          static_cast<long long>(offset));
    fp->position = base + offset;
    return MFILE_OK;
}

int64_t mtell(MFILE* fp)
{
    mfile_clear_error();
    if (!mfile_usable(fp)) return mfile_fail(MFILE_INVALID, "mtell() invalid signature");
    if (fp->position < 0 || fp->position > fp->capacity)
        return mfile_fail(MFILE_INVALID, "mtell() position beyond the buffer (%lld)",
                          static_cast<long long>(fp->position));
    return fp->position;
}

int meof(MFILE* fp)
{
    mfile_clear_error();
    if (!mfile_usable(fp)) return mfile_fail(MFILE_INVALID, "meof() invalid signature");
    return fp->position >= fp->size ? MFILE_NOTFOUND : MFILE_OK;
}
