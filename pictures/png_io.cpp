/*
 * Feeds libpng from a caller's byte range and turns its errors into jumps. The read struct keeps a
 * pointer to the caller's qln_png_memory, whose position advances with each read, so that object
 * must outlive the struct.
 */
#include "pictures/png_io.h"

#include <algorithm>

namespace {

void read_memory(png_structp png, png_bytep into, size_t n)
{
    auto* m = static_cast<qln_png_memory*>(png_get_io_ptr(png));
    // `at` never passes `length`, so the subtraction cannot wrap. A request that exceeds the rest
    // copies nothing and leaves through jump_back.
    if (n > m->length - m->at) {
        png_error(png, "truncated");
    }
    std::copy(m->bytes + m->at, m->bytes + m->at + n, into);
    m->at += n;
}

// libpng prints and jumps itself when this returns; jumping here keeps it quiet.
[[noreturn]] void jump_back(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void keep_quiet(png_structp, png_const_charp) {}

}  // namespace

png_structp qln_png_reader(qln_png_memory& memory, png_infop& info)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_back, keep_quiet);
    info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers both failures; destroying a null read struct does nothing.
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &memory, read_memory);
    return png;
}
