// Re-encoding a picture of another kind as a JPEG, so that it can be scaled like one.
#include "core/codes.h"
#include "pictures/file_kinds.h"
#include "pictures/thumbnail.h"

namespace {

// Grey pixels spread to three equal components.
int to_rgb(qln_image& image)
{
    // Anything but three components is taken as one byte a pixel, so the pixel count equals the
    // buffer size and 3 * i + 2 stays inside the new buffer.
    if (image.components == 3) {
        return 0;
    }
    qln_image rgb;
    int rc = qln_image_allocate(rgb, image.width, image.height, 3);
    if (rc != 0) {
        return rc;
    }
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        rgb.pixels[3 * i] = rgb.pixels[3 * i + 1] = rgb.pixels[3 * i + 2] = image.pixels[i];
    }
    image = std::move(rgb);
    return 0;
}

// A JPEG is decoded with box 0, at full size. Kinds without a decoder, including -1 for
// unrecognised bytes, end as RTN_UNSUPPORTED.
int decode(int kind, const unsigned char* bytes, size_t length, qln_image& image)
{
    switch (kind) {
    case QLN_KIND_BMP: return qln_decode_bmp(bytes, length, image);
    case QLN_KIND_PNG: return qln_decode_png(bytes, length, image);
    case QLN_KIND_GIF: return qln_decode_gif(bytes, length, image);
    case QLN_KIND_TIFF: return qln_decode_tiff(bytes, length, image);
    case QLN_KIND_JPEG: return qln_decode_jpeg(bytes, length, 0, image);
    default: return RTN_UNSUPPORTED;
    }
}

}  // namespace

// The target is checked before any decoding. The source kind comes from the bytes alone, so a file
// name plays no part.
int convert_image(const unsigned char* bytes, size_t length, int target, std::vector<unsigned char>& out)
{
    if (target != QLN_KIND_JPEG) {
        return QLN_PIC_TARGET;
    }
    qln_image image;
    int rc = decode(qln_bytes_kind(bytes, length), bytes, length, image);
    if (rc == 0) {
        rc = to_rgb(image);
    }
    if (rc != 0) {
        return rc;
    }
    rc = qln_encode_jpeg(image, 100, out);
    // An encoder failure is reported under this function's own code; other results, such as
    // running out of memory, pass through unchanged.
    return rc == QLN_PIC_ENCODE ? QLN_PIC_SAVE : rc;
}
