#include "core/byte_reader.h"

#include <algorithm>
#include <cstring>

#include "core/run_progress.h"

namespace {
constexpr size_t READ_BLOCK = 1 << 20;
}

bool reader_fill(byte_reader& r)
{
    if (!r.buf) {
        r.buf.reset(new unsigned char[READ_BLOCK]);  // not cleared: only read bytes are looked at
    }
    r.at = 0;
    r.len = r.fp != nullptr ? std::fread(r.buf.get(), 1, READ_BLOCK, r.fp) : 0;
    if (r.len > 0) progress_dump_read(ftello(r.fp));
    return r.len > 0;
}

size_t reader_read_refilling(byte_reader& r, unsigned char* dst, size_t n)
{
    size_t done = 0;
    while (done < n) {
        if (r.at == r.len && !reader_fill(r)) {
            break;
        }
        size_t take = std::min(n - done, r.len - r.at);
        if (dst != nullptr) {
            std::memcpy(dst + done, r.buf.get() + r.at, take);
        }
        r.at += take;
        done += take;
    }
    r.pos += static_cast<int64_t>(done);
    return done;
}

size_t reader_skip(byte_reader& r, size_t n)
{
    return reader_read_refilling(r, nullptr, n);
}
