// libpng reading from memory, with errors that return to the caller's setjmp and warnings
// kept off the console.
#pragma once

#include <cstddef>
#include <png.h>

struct qln_png_memory {
    const unsigned char* bytes;
    size_t length;
    size_t at;
};

// A read struct (with its info struct) set up to read `memory`; nullptr when memory runs out.
png_structp qln_png_reader(qln_png_memory& memory, png_infop& info);
