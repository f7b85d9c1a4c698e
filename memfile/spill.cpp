// The spill file: attaching it, and moving the bytes of a file that lie beyond its buffer.
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "memfile/memfile_private.h"

namespace {

// The spill file holds byte `at` of the file (at >= capacity) at offset at - capacity.
// Every access positions it, so reads and writes after a seek land where they belong.
bool seek_spill(MFILE* fp, int64_t at)
{
    return fseeko(fp->disk_fp.get(), static_cast<off_t>(at - fp->capacity), SEEK_SET) == 0;
}

int attach_spill_file(MFILE* fp, const char* path, int64_t threshold)
{
    if (!mfile_usable(fp)) return mfile_fail(MFILE_INVALID, "mdisk() invalid signature");
    if (path == nullptr || path[0] == '\0') return mfile_fail(MFILE_INVALID, "mdisk() empty path");
    if (std::strlen(path) > static_cast<size_t>(MFILE_PATH_LEN))
        return mfile_fail(MFILE_OVERFLOW, "mdisk() path too long (%s)", path);
    // A new spill file would lose the bytes already in the old one.
    if (fp->size > fp->capacity)
        return mfile_fail(MFILE_INVALID, "mdisk() file already spilled (%s)", fp->disk_path);
    fp->disk_fp.reset();
    // Opened for reading too, so that spilled bytes can be read back before the file is closed.
    fp->disk_fp.reset(std::fopen(path, "w+b"));
    if (!fp->disk_fp) {
        fp->disk_path[0] = '\0';
        return mfile_fail(MFILE_EOPEN, "mdisk() fopen()");
    }
    std::snprintf(fp->disk_path, sizeof fp->disk_path, "%s", path);
    fp->spill_threshold = threshold > 0 ? threshold : MFILE_SPILL_THRESHOLD;
    return MFILE_OK;
}

}  // namespace

int mdisk(MFILE* fp, const char* path, int command, int64_t threshold)
{
    mfile_clear_error();
    if (command == MDISK_ATTACH) return attach_spill_file(fp, path, threshold);
    if (command == MDISK_DELETE) {
        if (path != nullptr) std::remove(path);
        return MFILE_OK;
    }
    return mfile_fail(MFILE_INVALID, "mdisk() invalid command (%d)", command);
}

int mfile_put_bytes(MFILE* fp, int64_t at, const unsigned char* source, int64_t length)
{
    int64_t in_buffer = at < fp->capacity ? std::min(length, fp->capacity - at) : 0;
    int64_t rest = length - in_buffer;
    if (rest > 0 && !fp->disk_fp) {
        fp->state = MFILE_EWRITE;
        return mfile_fail(MFILE_INVALID, "ERROR: mwrite() fwrite() fp->disk_fp is NULL");
    }
    if (in_buffer > 0) std::memcpy(fp->buffer.get() + at, source, static_cast<size_t>(in_buffer));
    if (rest == 0) return MFILE_OK;
    if (!seek_spill(fp, at + in_buffer) ||
        std::fwrite(source + in_buffer, 1, static_cast<size_t>(rest), fp->disk_fp.get()) != static_cast<size_t>(rest)) {
        fp->state = MFILE_EWRITE;
        return mfile_fail(MFILE_EWRITE, "ERROR: mwrite() fwrite() length=%lld", static_cast<long long>(rest));
    }
    fp->in_memory = MFILE_SPILLED;
    return MFILE_OK;
}

int mfile_get_bytes(MFILE* fp, int64_t at, unsigned char* destination, int64_t length)
{
    int64_t in_buffer = at < fp->capacity ? std::min(length, fp->capacity - at) : 0;
    int64_t rest = length - in_buffer;
    if (rest > 0 && !fp->disk_fp) {
        fp->state = MFILE_EREAD;
        return mfile_fail(MFILE_INVALID, "ERROR: mread() fp->disk_fp = 0x00");
    }
    if (in_buffer > 0) std::memcpy(destination, fp->buffer.get() + at, static_cast<size_t>(in_buffer));
    if (rest == 0) return MFILE_OK;
    if (!seek_spill(fp, at + in_buffer) ||
        std::fread(destination + in_buffer, 1, static_cast<size_t>(rest), fp->disk_fp.get()) != static_cast<size_t>(rest)) {
        fp->disk_fp.reset();
        fp->state = MFILE_EREAD;
        return mfile_fail(MFILE_EREAD, "ERROR: mread() fread() length=%lld", static_cast<long long>(rest));
    }
    return MFILE_OK;
}
