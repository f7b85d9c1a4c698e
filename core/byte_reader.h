// Buffered reading of the dump: the walk takes one byte at a time, row values are
// copied out in blocks. `pos` counts every byte handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

// Blocks read on a thread of its own while the walk works on the previous one.
struct read_ahead;
struct read_ahead_end {
    void operator()(read_ahead* a) const;  // joins its thread
};

// A read block. Others may keep one (the THREADS workers read rows where they stand):
// a block somebody else holds is never filled again, the reader takes a new one.
using read_block_ptr = std::shared_ptr<unsigned char[]>;

struct byte_reader {
    FILE* fp = nullptr;
    read_block_ptr buf;  // one read block, filled only by reads
    size_t at = 0;
    size_t len = 0;
    int64_t pos = 0;
    // A walk through many blocks in a row has them read ahead (a large table's rows):
    // the copy from the file then costs the walk's thread nothing. Small dumps never
    // start the thread. While it runs, nobody but reader_fill reads or moves fp.
    std::unique_ptr<read_ahead, read_ahead_end> ahead;
    int blocks_in_a_row = 0;
};

bool reader_fill(byte_reader& r);

// Ends the reading ahead, if any, and leaves fp where the blocks handed out end, as
// plain reads would have: call it before anything else reads or moves fp.
void reader_stop_ahead(byte_reader& r);

// Next byte, or -1 at the end of the file.
inline int reader_byte(byte_reader& r)
{
    if (r.at == r.len && !reader_fill(r)) {
        return -1;
    }
    ++r.pos;
    return r.buf[r.at++];
}

// Copies up to n bytes across buffer refills; returns how many arrived.
size_t reader_read_refilling(byte_reader& r, unsigned char* dst, size_t n);

// Copies up to n bytes; returns how many arrived. Row values are short and mostly lie
// whole in the buffer: that case is copied here without a call.
inline size_t reader_read(byte_reader& r, unsigned char* dst, size_t n)
{
    if (dst == nullptr || n > r.len - r.at) {
        return reader_read_refilling(r, dst, n);
    }
    std::memcpy(dst, r.buf.get() + r.at, n);
    r.at += n;
    r.pos += static_cast<int64_t>(n);
    return n;
}

// Passes over up to n bytes; returns how many were there.
size_t reader_skip(byte_reader& r, size_t n);
