/*
 * Reads a stretch of bytes from whichever backing a source has, trying the memory file first, then
 * the disk file, then the plain bytes. Each read positions itself, so calls may come in any order.
 */
#include "pictures/kind_source.h"

#include "memfile/memfile.h"

#include <algorithm>
#include <cstring>

long kind_read_at(kind_source& source, int64_t offset, void* into, size_t n)
{
    if (offset < 0) {
        return -1;
    }
    if (source.mf != nullptr) {
        if (mseek(source.mf, offset, MSEEK_SET) != 0) {
            return -1;
        }
        return static_cast<long>(mread(into, 1, n, source.mf));
    }
    if (source.fp != nullptr) {
        if (fseeko(source.fp, offset, SEEK_SET) != 0) {
            return -1;
        }
        return static_cast<long>(std::fread(into, 1, n, source.fp));
    }
    if (static_cast<uint64_t>(offset) >= source.length) {
        return 0;
    }
    // Near the end the read is cut short: with length 10, offset 8 and n 32, 2 bytes are copied.
    size_t count = std::min(n, source.length - static_cast<size_t>(offset));
    std::memcpy(into, source.bytes + offset, count);
    return static_cast<long>(count);
}

void kind_close(kind_source& source)
{
    if (source.mf != nullptr) {
        mclose(source.mf);
        // Clearing the pointer makes a second close do nothing.
        source.mf = nullptr;
    }
    if (source.fp != nullptr) {
        std::fclose(source.fp);
        source.fp = nullptr;
    }
}
