// One source that the kind tests read from: bytes in memory, a memory file or a disk file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct MFILE;

struct kind_source {
    const unsigned char* bytes = nullptr;  // in memory ...
    size_t length = 0;
    MFILE* mf = nullptr;                   // ... or a memory file ...
    FILE* fp = nullptr;                    // ... or a disk file
    std::string name;                      // file name, for its extension
};

// Reads up to `n` bytes at `offset`: the count read, or -1 when the source cannot be positioned.
long kind_read_at(kind_source& source, int64_t offset, void* into, size_t n);

// Closes the file of a source.
void kind_close(kind_source& source);
