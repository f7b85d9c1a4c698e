// Buffered reading of the dump: the walk takes one byte at a time, row values are
// copied out in blocks. `pos` counts every byte handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct byte_reader {
    FILE* fp = nullptr;
    std::vector<unsigned char> buf;
    size_t at = 0;
    size_t len = 0;
    int64_t pos = 0;
};

bool reader_fill(byte_reader& r);

// Next byte, or -1 at the end of the file.
inline int reader_byte(byte_reader& r)
{
    if (r.at == r.len && !reader_fill(r)) {
        return -1;
    }
    ++r.pos;
    return r.buf[r.at++];
}

// Copies up to n bytes; returns how many arrived.
size_t reader_read(byte_reader& r, unsigned char* dst, size_t n);

// Passes over up to n bytes; returns how many were there.
size_t reader_skip(byte_reader& r, size_t n);
