// BMP decoding of our own: the Windows and OS/2 headers; 1, 4 and 8 bits through the palette,
// 16 and 32 bits plain or by bit masks, 24 bits. Run-length compressed bitmaps are refused.
#include "core/codes.h"
#include "pictures/image.h"

#include <bit>
#include <cstdint>

namespace {

enum bmp_compression { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

uint32_t le16(const unsigned char* p) { return p[0] | p[1] << 8; }
// le16 already returns an unsigned 32-bit value, so moving the upper half up by 16 bits cannot
// overflow a signed int.
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// One colour channel given by a bit mask, scaled to 8 bits.
struct channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit channel(uint32_t m) : mask(m)
    {
        // An empty mask keeps shift and max at zero: its trailing zero count would be 32, and
        // shifting a 32-bit value by that much is undefined. For mask 0x03E0 the shift is 5 and
        // max is 31.
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    unsigned char of(uint32_t pixel) const
    {
        // Adding max / 2 rounds to the nearest step: 16 out of 31 gives (16 * 255 + 15) / 31 =
        // 132. The product is 64 bits wide because a wide mask times 255 would overflow 32 bits,
        // and a max of 0 gives 0 instead of a division by zero.
        return max == 0 ? 0 : static_cast<unsigned char>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Offsets count from the start of the file. Once read_layout succeeds, both dimensions are
// positive and the row order is held in top_down alone.
struct bmp_layout {
    int64_t width = 0;
    int64_t height = 0;
    bool top_down = false;
    int bits = 0;
    uint32_t compression = BI_RGB;
    size_t palette_at = 0;
    size_t palette_entry = 4;   // the OS/2 header's palette has three bytes an entry
    size_t palette_count = 0;
    uint32_t masks[3] = {0, 0, 0};
    size_t data_at = 0;
};

int read_layout(const unsigned char* b, size_t n, bmp_layout& l)
{
    // The 14-byte file header and the shortest, 12-byte info header make 26 bytes, so the fixed
    // reads of that branch stay in range.
    if (n < 26 || b[0] != 'B' || b[1] != 'M') {
        return RTN_FORMAT;
    }
    uint32_t header = le32(b + 14);
    l.data_at = le32(b + 10);
    if (header == 12) {
        l.width = le16(b + 18);
        l.height = le16(b + 20);
        l.bits = static_cast<int>(le16(b + 24));
        l.palette_entry = 3;
    } else if (header >= 40 && n >= 54) {
        l.width = static_cast<int32_t>(le32(b + 18));
        l.height = static_cast<int32_t>(le32(b + 22));
        l.bits = static_cast<int>(le16(b + 28));
        l.compression = le32(b + 30);
        l.palette_count = le32(b + 46);
        if (l.compression == BI_BITFIELDS || l.compression == BI_ALPHABITFIELDS) {
            // After a plain header the masks follow it; the longer headers hold them there too.
            if (n < 66) {
                return RTN_FORMAT;
            }
            l.masks[0] = le32(b + 54), l.masks[1] = le32(b + 58), l.masks[2] = le32(b + 62);
            // With the 40-byte header the three or four masks sit between header and palette, so
            // the palette starts 12 or 16 bytes later. Longer headers already count them in their
            // own size.
            if (header == 40) {
                header += l.compression == BI_BITFIELDS ? 12 : 16;
            }
        }
    } else {
        return RTN_FORMAT;
    }
    l.palette_at = 14 + static_cast<size_t>(header);
    // A negative height marks rows stored top first. In 64 bits even -2147483648 can be negated.
    if (l.height < 0) {
        l.height = -l.height;
        l.top_down = true;
    }
    if (l.width <= 0 || l.height <= 0) {
        return RTN_FORMAT;
    }
    bool palette = l.bits == 1 || l.bits == 4 || l.bits == 8;
    if (!palette) {
        l.palette_count = 0;
    } else if (l.palette_count == 0 || l.palette_count > (1u << l.bits)) {
        l.palette_count = size_t{1} << l.bits;
    }
    if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
        return RTN_UNSUPPORTED;
    }
    bool masked = l.compression == BI_BITFIELDS || l.compression == BI_ALPHABITFIELDS;
    if (l.compression != BI_RGB && !(masked && (l.bits == 16 || l.bits == 32))) {
        return RTN_UNSUPPORTED;
    }
    if (!palette && l.bits != 16 && l.bits != 24 && l.bits != 32) {
        return RTN_UNSUPPORTED;
    }
    // Each factor is at most 2^31, so the product fits in 64 bits. Passing this test also means
    // both dimensions fit in an int, which the caller's casts rely on.
    if (l.width * l.height > QLN_MAX_PIXELS) {
        return RTN_OVERFLOW;
    }
    // Without masks in the file, 16-bit pixels are five bits a channel and the top bit is ignored.
    if (!masked && l.bits == 16) {
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    }
    if (!masked && l.bits == 32) {
        l.masks[0] = 0x00FF0000, l.masks[1] = 0x0000FF00, l.masks[2] = 0x000000FF;
    }
    return 0;
}

}  // namespace

int qln_decode_bmp(const unsigned char* bytes, size_t length, qln_image& out)
{
    if (bytes == nullptr) {
        return RTN_FORMAT;
    }
    bmp_layout l;
    int rc = read_layout(bytes, length, l);
    if (rc != 0) {
        return rc;
    }
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. Width and bits are at least 1 here, so stride is never zero and can divide
    // below.
    size_t stride = static_cast<size_t>((l.width * l.bits + 31) / 32) * 4;
    size_t palette_end = l.palette_at + l.palette_count * l.palette_entry;
    // Dividing the remaining bytes by stride avoids a product that might overflow. The data_at
    // test must come first, or the subtraction would wrap around.
    if (palette_end > length || l.data_at > length || (length - l.data_at) / stride < static_cast<size_t>(l.height)) {
        return RTN_FORMAT;  // the bytes end before the pixels do
    }
    rc = qln_image_allocate(out, static_cast<int>(l.width), static_cast<int>(l.height), 3);
    if (rc != 0) {
        return rc;
    }
    const channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
    for (int64_t y = 0; y < l.height; ++y) {
        const unsigned char* row = bytes + l.data_at + stride * static_cast<size_t>(l.top_down ? y : l.height - 1 - y);
        unsigned char* o = out.pixels.data() + static_cast<size_t>(y) * out.width * 3;
        for (int64_t x = 0; x < l.width; ++x, o += 3) {
            if (l.bits <= 8) {
                size_t bit = static_cast<size_t>(x) * l.bits;
                // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12, so
                // it is byte 1 shifted by 8 - 4 - 4 = 0: the low half.
                unsigned index = (row[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
                // A short palette does not fail the picture; an index past its end becomes black
                // and nothing is read there.
                if (index >= l.palette_count) {
                    o[0] = o[1] = o[2] = 0;
                    continue;
                }
                // Palette entries are stored blue, green, red; a fourth byte, if there is one, is
                // ignored.
                const unsigned char* entry = bytes + l.palette_at + index * l.palette_entry;
                o[0] = entry[2], o[1] = entry[1], o[2] = entry[0];
            } else if (l.bits == 24) {
                const unsigned char* p = row + 3 * x;
                o[0] = p[2], o[1] = p[1], o[2] = p[0];
            } else {
                uint32_t pixel = l.bits == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
                o[0] = red.of(pixel), o[1] = green.of(pixel), o[2] = blue.of(pixel);
            }
        }
    }
    return 0;
}
