// Decoded pictures and the result codes of the picture layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels top row first, `components` bytes a pixel: 1 grey, 3 RGB.
struct qln_image {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> pixels;
};

// A decoded picture is refused beyond this many pixels (about 200 MB of RGB): a few bytes of
// compressed data can claim a picture far larger than any memory.
constexpr int64_t QLN_MAX_PIXELS = int64_t{1} << 26;

// Results besides 0 and the shared RTN_ codes (-3 invalid, -4 damaged or not that kind,
// -9 too many pixels, -16 a layout that cannot be decoded).
constexpr int QLN_PIC_SAVE = 154;       // the re-encoded picture could not be made
constexpr int QLN_PIC_ENCODE = 155;     // the thumbnail could not be encoded
constexpr int QLN_PIC_SCANLINE = 252;   // a scanline could not be read
constexpr int QLN_PIC_TARGET = 253;     // no encoder for the asked kind
constexpr int QLN_PIC_NOMEMORY = 254;

// Room for a picture's pixels: 0, -9 over QLN_MAX_PIXELS or 254.
int qln_image_allocate(qln_image& image, int width, int height, int components);

// Lays `count` RGBA pixels on white as RGB.
void qln_flatten_rgba(const unsigned char* rgba, size_t count, unsigned char* rgb);

// Decoders. Every one gives RGB (3 components), transparent parts laid on white; the JPEG
// decoder keeps grey pictures grey. 0 or a result above.
int qln_decode_png(const unsigned char* bytes, size_t length, qln_image& out);
int qln_decode_gif(const unsigned char* bytes, size_t length, qln_image& out);
int qln_decode_tiff(const unsigned char* bytes, size_t length, qln_image& out);
int qln_decode_bmp(const unsigned char* bytes, size_t length, qln_image& out);

// Decodes a JPEG, reduced by DCT scaling to 1/n of its size with n = longer side / `box`
// (no reduction for `box` 0 or n 0). Four-component (CMYK, YCCK) pictures come out RGB.
int qln_decode_jpeg(const unsigned char* bytes, size_t length, int box, qln_image& out);

// Encodes grey or RGB pixels as a baseline JPEG of that quality: 0, 155 or 254.
int qln_encode_jpeg(const qln_image& image, int quality, std::vector<unsigned char>& out);
