// Pixel-size readers, one per picture kind.
#include "pictures/picture_size.h"

#include "core/codes.h"
#include "pictures/file_kinds.h"
#include "pictures/jpeg_errors.h"
#include "pictures/png_io.h"

#include <cmath>
#include <cstdint>

namespace {

// These four readers check no bounds; their callers first make sure that the bytes exist.
uint32_t le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t be16(const unsigned char* p) { return p[0] << 8 | p[1]; }
// The halves are unsigned 32-bit values, so shifting into the top bit is well defined: 78 56 34 12
// in hexadecimal gives 0x12345678.
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }

// Takes 64-bit values so that unsigned header fields and the -1 of a missing field arrive
// unchanged. The outputs are written only when both sides fit, so a failure leaves the zeros set
// by qln_picture_size.
int positive(int64_t w, int64_t h, int& width, int& height)
{
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) {
        return RTN_ERROR;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return 0;
}

int bmp_size(const unsigned char* b, size_t n, int& width, int& height)
{
    // The longer header's height occupies bytes 22 to 25, so 26 bytes cover both layouts read
    // below.
    if (n < 26) {
        return RTN_READ;
    }
    uint32_t header = le32(b + 14);
    if (header == 12) {  // the old OS/2 header: 16-bit sizes
        return positive(le16(b + 18), le16(b + 20), width, height);
    }
    if (header < 40) {
        return RTN_ERROR;
    }
    // A negative height marks rows stored top first.
    int64_t h = static_cast<int32_t>(le32(b + 22));
    // The sign is removed in 64 bits: a height of -2147483648 becomes 2147483648, which positive()
    // then refuses, where a 32-bit negation would overflow.
    return positive(static_cast<int32_t>(le32(b + 18)), h < 0 ? -h : h, width, height);
}

struct jpeg_header_job {
    jpeg_decompress_struct cinfo;
    qln_jpeg_errors errors;
};

int jpeg_size(const unsigned char* b, size_t n, int& width, int& height)
{
    // Zeroed so that jpeg_destroy_decompress finds a null memory manager, and does nothing, if
    // creation itself fails and jumps.
    jpeg_header_job job{};
    job.cinfo.err = qln_jpeg_errors_setup(job.errors);
    if (setjmp(job.errors.jump) != 0) {
        jpeg_destroy_decompress(&job.cinfo);
        return RTN_ERROR;
    }
    jpeg_create_decompress(&job.cinfo);
    jpeg_mem_src(&job.cinfo, b, static_cast<unsigned long>(n));
    // Only the header is parsed; no scanline is decoded to learn the size.
    int rc = jpeg_read_header(&job.cinfo, TRUE) == JPEG_HEADER_OK
                 ? positive(job.cinfo.image_width, job.cinfo.image_height, width, height)
                 : RTN_ERROR;
    jpeg_destroy_decompress(&job.cinfo);
    return rc;
}

int png_size(const unsigned char* b, size_t n, int& width, int& height)
{
    // The reader keeps the address of this object, so it must stay in place until the read struct
    // is destroyed.
    qln_png_memory memory{b, n, 0};
    png_infop info = nullptr;
    png_structp png = qln_png_reader(memory, info);
    if (png == nullptr) {
        return RTN_ERROR;
    }
    // The jump buffer is part of the read struct, so it can be set only once qln_png_reader has
    // succeeded, and must be set before the next libpng call that may fail.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RTN_ERROR;
    }
    png_read_info(png, info);
    int rc = positive(png_get_image_width(png, info), png_get_image_height(png, info), width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    return rc;
}

int gif_size(const unsigned char* b, size_t n, int& width, int& height)
{
    // This is the logical screen's size, from the fixed header; the size of a single frame may
    // differ.
    return n < 10 ? RTN_READ : positive(le16(b + 6), le16(b + 8), width, height);
}

// The first directory's ImageWidth (256) and ImageLength (257), SHORT or LONG with count 1.
int tiff_size(const unsigned char* b, size_t n, int& width, int& height)
{
    if (n < 8) {
        return RTN_READ;
    }
    bool big = b[0] == 'M';
    auto u16 = [&](size_t at) { return big ? be16(b + at) : le16(b + at); };
    auto u32 = [&](size_t at) { return big ? be32(b + at) : le32(b + at); };
    size_t ifd = u32(4);
    // The order matters: n - ifd is computed only once ifd is known not to exceed n, so the
    // unsigned subtraction cannot wrap.
    if (ifd > n || n - ifd < 2) {
        return RTN_READ;
    }
    size_t entries = u16(ifd);
    int64_t w = -1, h = -1;
    for (size_t i = 0; i < entries; ++i) {
        // A 2-byte count precedes the 12-byte entries: in a directory at 8, entry 2 starts at 8 +
        // 2 + 24 = 34.
        size_t at = ifd + 2 + 12 * i;
        if (at > n || n - at < 12) {
            return RTN_READ;
        }
        uint32_t tag = u16(at), type = u16(at + 2), count = u32(at + 4);
        if ((tag != 256 && tag != 257) || count != 1 || (type != 3 && type != 4)) {
            continue;
        }
        // A SHORT fills only the first two bytes of the 4-byte value field. Read as 32 bits in a
        // big-endian file, 640 would come out as 640 * 65536.
        int64_t value = type == 3 ? u16(at + 8) : u32(at + 8);
        (tag == 256 ? w : h) = value;
    }
    // A tag that was not found is still -1 and is refused here; of repeated tags, the last one
    // counts.
    return positive(w, h, width, height);
}

// Rounds to the nearest pixel: 5080 hundredths of a millimetre at 2540 an inch are 2 inches, hence
// 192 pixels.
int64_t at_96_dpi(int64_t length, int64_t per_inch)
{
    return static_cast<int64_t>(std::llround(static_cast<double>(length) * 96.0 / static_cast<double>(per_inch)));
}

// The header's frame, in hundredths of a millimetre.
int emf_size(const unsigned char* b, size_t n, int& width, int& height)
{
    if (n < 40) {
        return RTN_READ;
    }
    // Right minus left, then bottom minus top. The edges are signed and subtracted in 64 bits, so
    // extreme coordinates cannot overflow.
    int64_t w = static_cast<int64_t>(static_cast<int32_t>(le32(b + 32))) - static_cast<int32_t>(le32(b + 24));
    int64_t h = static_cast<int64_t>(static_cast<int32_t>(le32(b + 36))) - static_cast<int32_t>(le32(b + 28));
    return positive(at_96_dpi(w, 2540), at_96_dpi(h, 2540), width, height);
}

// The placeable header's bounding box, in units of its own per-inch count.
int wmf_size(const unsigned char* b, size_t n, int& width, int& height)
{
    if (n < 16) {
        return RTN_READ;
    }
    if (le32(b) != 0x9AC6CDD7u) {
        return RTN_ERROR;  // without the placeable header a metafile states no size
    }
    // The box edges are signed 16-bit values, unlike the per-inch count, and may lie left of or
    // above the origin.
    auto s16 = [&](size_t at) { return static_cast<int64_t>(static_cast<int16_t>(le16(b + at))); };
    int64_t per_inch = le16(b + 14);
    if (per_inch == 0) {
        return RTN_ERROR;
    }
    // With 1440 units an inch, edges at -1440 and 1440 give 2880 units, or 192 pixels. A box whose
    // edges are swapped comes out negative and is refused.
    return positive(at_96_dpi(s16(10) - s16(6), per_inch), at_96_dpi(s16(12) - s16(8), per_inch), width, height);
}

}  // namespace

int qln_picture_size(int kind, const unsigned char* bytes, size_t length, int& width, int& height)
{
    width = 0;
    height = 0;
    if (bytes == nullptr) {
        return RTN_READ;
    }
    switch (kind) {
    case QLN_KIND_BMP: return bmp_size(bytes, length, width, height);
    case QLN_KIND_JPEG: return jpeg_size(bytes, length, width, height);
    case QLN_KIND_PNG: return png_size(bytes, length, width, height);
    case QLN_KIND_GIF: return gif_size(bytes, length, width, height);
    case QLN_KIND_TIFF: return tiff_size(bytes, length, width, height);
    case QLN_KIND_EMF: return emf_size(bytes, length, width, height);
    case QLN_KIND_WMF: return wmf_size(bytes, length, width, height);
    default: return RTN_ERROR;
    }
}
