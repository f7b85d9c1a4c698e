// TIFF decoding through libtiff's RGBA reader, which knows the many layouts of the format.
#include "core/codes.h"
#include "pictures/image.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <tiffio.h>

namespace {

// libtiff refuses a single allocation larger than this.
constexpr tmsize_t MAX_TIFF_ALLOCATION = tmsize_t{1} << 28;

// The handle libtiff passes to the callbacks below. It borrows the caller's bytes, and `at` is the
// file position, which may lie beyond `length` after a seek.
struct tiff_memory {
    const unsigned char* bytes;
    size_t length;
    toff_t at;
};

tmsize_t read_memory(thandle_t handle, void* into, tmsize_t n)
{
    auto* m = static_cast<tiff_memory*>(handle);
    // Catches a position beyond the end before the subtraction below, which would otherwise wrap
    // to a huge count.
    if (n <= 0 || m->at >= m->length) {
        return 0;
    }
    // A read across the end returns the bytes that are left, as a file would: at 90 of 100, a
    // request for 32 yields 10.
    size_t count = std::min(static_cast<size_t>(n), static_cast<size_t>(m->length - m->at));
    std::memcpy(into, m->bytes + m->at, count);
    m->at += count;
    return static_cast<tmsize_t>(count);
}

// libtiff requires a write callback even for reading; this one reports failure.
tmsize_t write_nothing(thandle_t, void*, tmsize_t) { return -1; }

toff_t seek_memory(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<tiff_memory*>(handle);
    // The sum wraps as unsigned arithmetic does, so a step of -8 from position 100 arrives as 2^64
    // - 8 and lands on 92. No bound is applied here; read_memory deals with positions past the
    // end.
    toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->length : 0;
    // Offsets are unsigned; libtiff passes a step back as its two's complement.
    m->at = base + offset;
    return m->at;
}

// The bytes belong to the caller, so closing releases nothing.
int close_nothing(thandle_t) { return 0; }
toff_t size_of(thandle_t handle) { return static_cast<tiff_memory*>(handle)->length; }
// Returning 0 says that no mapping is available, which leaves read_memory as the way to the data.
int map_nothing(thandle_t, void**, toff_t*) { return 0; }
void unmap_nothing(thandle_t, void*, toff_t) {}
// The result 1 marks the message as handled, so libtiff does not pass it on to its global
// handlers, which print.
int keep_quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct tiff_closer {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

struct options_free {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

int decode(TIFF* tif, qln_image& out)
{
    uint32_t width = 0, height = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) != 1 ||
        width == 0 || height == 0) {
        return RTN_FORMAT;
    }
    // Tested before the raster is allocated, since that takes 4 bytes for each pixel.
    if (static_cast<int64_t>(width) * height > QLN_MAX_PIXELS) {
        return RTN_OVERFLOW;
    }
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    // Asks for the top row first, as libtiff's plain RGBA call would put the bottom row first. The
    // final 1 stops at the first error instead of returning a partly filled picture.
    if (TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1) != 1) {
        return RTN_FORMAT;
    }
    int rc = qln_image_allocate(out, static_cast<int>(width), static_cast<int>(height), 3);
    if (rc != 0) {
        return rc;
    }
    // The raster packs each pixel into one 32-bit number. Taking it apart with libtiff's macros
    // gives the R, G, B, A byte order qln_flatten_rgba reads, whatever the byte order of the
    // machine.
    std::vector<unsigned char> rgba(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t p = raster[i];
        rgba[4 * i] = static_cast<unsigned char>(TIFFGetR(p));
        rgba[4 * i + 1] = static_cast<unsigned char>(TIFFGetG(p));
        rgba[4 * i + 2] = static_cast<unsigned char>(TIFFGetB(p));
        rgba[4 * i + 3] = static_cast<unsigned char>(TIFFGetA(p));
    }
    qln_flatten_rgba(rgba.data(), raster.size(), out.pixels.data());
    return 0;
}

}  // namespace

int qln_decode_tiff(const unsigned char* bytes, size_t length, qln_image& out)
{
    if (bytes == nullptr) {
        return RTN_FORMAT;
    }
    std::unique_ptr<TIFFOpenOptions, options_free> options(TIFFOpenOptionsAlloc());
    if (options == nullptr) {
        return QLN_PIC_NOMEMORY;
    }
    // The limit holds for each single allocation, not for their sum.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MAX_TIFF_ALLOCATION);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keep_quiet, nullptr);
    tiff_memory memory{bytes, length, 0};
    // In the mode, r opens for reading and m turns memory mapping off. The handle is declared
    // after `memory` and `options`, so it is closed before either goes away.
    std::unique_ptr<TIFF, tiff_closer> tif(TIFFClientOpenExt("picture", "rm", &memory, read_memory, write_nothing,
                                                             seek_memory, close_nothing, size_of, map_nothing,
                                                             unmap_nothing, options.get()));
    if (tif == nullptr) {
        return RTN_FORMAT;
    }
    // The vectors in decode may throw; the exception becomes a result code here, and the handles
    // are released by their owners.
    try {
        return decode(tif.get(), out);
    } catch (const std::bad_alloc&) {
        return QLN_PIC_NOMEMORY;
    }
}
