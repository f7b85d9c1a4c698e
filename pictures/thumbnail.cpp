// Thumbnails: nearest-neighbour resampling and the JPEG thumbnail of a JPEG.
#include "pictures/thumbnail.h"

#include "core/codes.h"

#include <algorithm>

qln_thumbnail_size qln_thumbnail_geometry(int size_code)
{
    switch (size_code) {
    case 1: return {165, 60};
    case 2: return {220, 80};
    default: return {110, 40};
    }
}

int qln_resample(const qln_image& in, int width, int height, qln_colour_mode mode, qln_image& out)
{
    if (width <= 0 || height <= 0 || in.width <= 0 || in.height <= 0 || (in.components != 1 && in.components != 3)) {
        return RTN_INVALID;
    }
    // Grey output has one component whatever the input; the other modes keep the input's count.
    int components = mode == qln_colour_mode::grey ? 1 : in.components;
    int rc = qln_image_allocate(out, width, height, components);
    if (rc != 0) {
        return rc == RTN_OVERFLOW ? RTN_INVALID : rc;
    }
    unsigned char* o = out.pixels.data();
    for (int i = 0; i < height; ++i) {
        // Multiplying before dividing, in 64 bits, gives the floor without overflow: 10 input rows
        // onto 4 output rows pick 0, 2, 5 and 7. As i stays below height, y stays below in.height.
        int64_t y = static_cast<int64_t>(in.height) * i / height;
        const unsigned char* row = in.pixels.data() + static_cast<size_t>(y) * in.width * in.components;
        for (int j = 0; j < width; ++j) {
            int64_t x = static_cast<int64_t>(in.width) * j / width;
            const unsigned char* p = row + static_cast<size_t>(x) * in.components;
            // A one-component pixel supplies the same value for all three colours, so the modes
            // need no separate case for it.
            unsigned r = p[0], g = p[in.components == 3 ? 1 : 0], b = p[in.components == 3 ? 2 : 0];
            switch (mode) {
            // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (299 * 255
            // + 500) / 1000 = 76.
            case qln_colour_mode::grey:
                *o++ = static_cast<unsigned char>((299 * r + 587 * g + 114 * b + 500) / 1000);
                break;
            case qln_colour_mode::black_to_white:
                // All three must be dark: (15, 15, 15) turns white, while (15, 15, 16) stays as it
                // is.
                if (r < 16 && g < 16 && b < 16) {
                    r = g = b = 255;
                }
                [[fallthrough]];
            case qln_colour_mode::as_is:
                *o++ = static_cast<unsigned char>(r);
                if (components == 3) {
                    *o++ = static_cast<unsigned char>(g);
                    *o++ = static_cast<unsigned char>(b);
                }
                break;
            }
        }
    }
    return 0;
}

int make_jpeg_thumbnail(int box, const unsigned char* bytes, size_t length, std::vector<unsigned char>& out,
                        int& width, int& height)
{
    width = height = 0;
    if (box <= 0) {
        return RTN_INVALID;
    }
    qln_image decoded;
    // The box is passed along so that the decoder can already reduce the picture; the proportions
    // below are therefore taken from the decoded size.
    int rc = qln_decode_jpeg(bytes, length, box, decoded);
    if (rc != 0) {
        return rc;
    }
    // The longer side fills the box; a very wide or tall picture keeps at least one pixel.
    int64_t w = decoded.width, h = decoded.height;
    // A 400 x 300 picture in a box of 110 becomes 110 x 82, the 82.5 being cut. A 1000 x 2 one
    // would get height 0 and is raised to 1. Smaller pictures are enlarged: 55 x 20 becomes 110 x
    // 40.
    int64_t tw = w > h ? box : std::max<int64_t>(1, w * box / h);
    int64_t th = w > h ? std::max<int64_t>(1, h * box / w) : box;
    qln_image scaled;
    rc = qln_resample(decoded, static_cast<int>(tw), static_cast<int>(th), qln_colour_mode::as_is, scaled);
    if (rc != 0) {
        return rc;
    }
    rc = qln_encode_jpeg(scaled, 75, out);
    if (rc != 0) {
        return rc;
    }
    // Set last, so a failure at any step leaves both at 0.
    width = scaled.width;
    height = scaled.height;
    return 0;
}
