// PNG decoding to RGB on white.
#include "core/codes.h"
#include "pictures/image.h"
#include "pictures/png_io.h"

namespace {

// The pixel buffer and row table live here and not in decode, because libpng's errors leave decode
// by longjmp, which runs no destructors. qln_decode_png owns the job and releases everything.
struct png_job {
    png_structp png;
    png_infop info;
    int failure;
    qln_image rgba;
    std::vector<png_bytep> rows;
};

int decode(png_job& job)
{
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png)) != 0) {
        return job.failure;
    }
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Checked in 64 bits and before any pixel memory is requested, so a header with huge
    // dimensions costs nothing.
    if (static_cast<int64_t>(width) * height > QLN_MAX_PIXELS) {
        return RTN_OVERFLOW;
    }
    int colour = png_get_color_type(png, info);
    // The transformations from here to the filler bring the different PNG layouts to four 8-bit
    // channels, RGBA. They must be requested before png_read_update_info, which applies them to
    // the row size.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Adds an opaque fourth byte to pixels without alpha; those that already have an alpha channel
    // keep it.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows below are laid out at 4 bytes a pixel, so any other row size would make libpng
    // write at the wrong places.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        return RTN_UNSUPPORTED;
    }
    int rc = qln_image_allocate(job.rgba, static_cast<int>(width), static_cast<int>(height), 4);
    if (rc != 0) {
        return rc;
    }
    // This may throw bad_alloc, which qln_decode_png catches so that the read struct is still
    // destroyed.
    job.rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r) {
        job.rows[r] = job.rgba.pixels.data() + static_cast<size_t>(r) * width * 4;
    }
    png_read_image(png, job.rows.data());
    return 0;
}

}  // namespace

// Lays RGBA pixels on white.
void qln_flatten_rgba(const unsigned char* rgba, size_t count, unsigned char* rgb)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned a = rgba[4 * i + 3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest. Alpha 255 keeps the colour and alpha 0 gives 255;
            // black at alpha 128 becomes (0 + 255 * 127 + 127) / 255 = 127.
            rgb[3 * i + c] = static_cast<unsigned char>((rgba[4 * i + c] * a + 255 * (255 - a) + 127) / 255);
        }
    }
}

int qln_decode_png(const unsigned char* bytes, size_t length, qln_image& out)
{
    if (bytes == nullptr) {
        return RTN_FORMAT;
    }
    qln_png_memory memory{bytes, length, 0};
    png_job job{};
    job.failure = RTN_FORMAT;
    job.png = qln_png_reader(memory, job.info);
    if (job.png == nullptr) {
        return QLN_PIC_NOMEMORY;
    }
    int rc;
    try {
        rc = decode(job);
    } catch (const std::bad_alloc&) {
        rc = QLN_PIC_NOMEMORY;
    }
    // The one place that frees the libpng structs, whichever way decode ended.
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (rc == 0) {
        rc = qln_image_allocate(out, job.rgba.width, job.rgba.height, 3);
    }
    if (rc == 0) {
        qln_flatten_rgba(job.rgba.pixels.data(), static_cast<size_t>(out.width) * out.height, out.pixels.data());
    }
    return rc;
}
