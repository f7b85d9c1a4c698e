// JPEG thumbnails of pictures: the scaling, the re-encoding of other kinds, and the one call
// that turns a LOB's bytes into what its cell shows.
#pragma once

#include "pictures/image.h"

#include <cstddef>
#include <vector>

// Thumbnail sizes by the viewer's size code (0 small, 1 medium, 2 large; others small): the
// box a thumbnail is made to fit, and the height in points of the row that shows it. The
// thumbnail is placed at half its size, QLN_THUMBNAIL_OFFSET points in from the cell's corner.
struct qln_thumbnail_size {
    int box;
    int row_height;
};
qln_thumbnail_size qln_thumbnail_geometry(int size_code);
constexpr double QLN_THUMBNAIL_SCALE = 0.5;
constexpr double QLN_THUMBNAIL_OFFSET = 2.0;

// A thumbnail larger than this is not placed.
constexpr size_t QLN_MAX_THUMBNAIL = 4194304;

// Colour modes of the resampling.
enum class qln_colour_mode {
    as_is,
    black_to_white,   // pixels whose every component is below 16 become white
    grey,             // 0.299 R + 0.587 G + 0.114 B, one component
};

// Nearest-neighbour resampling to width x height: output column j takes input column
// floor(input width * j / width), rows likewise. 0, -3 or 254.
int qln_resample(const qln_image& in, int width, int height, qln_colour_mode mode, qln_image& out);

// Scales a JPEG to fit a box of `box` pixels: DCT reduction by the longer side over the box,
// then the longer side made exactly `box` (the shorter in proportion, at least 1 pixel), then
// a baseline JPEG of quality 75. 0; -3 bad box; -4 not a JPEG; -16 a colour layout that
// cannot be decoded; -9 too many pixels; 252 a scanline could not be read; 254; 155.
int make_jpeg_thumbnail(int box, const unsigned char* bytes, size_t length, std::vector<unsigned char>& out,
                        int& width, int& height);

// Re-encodes a BMP, PNG, GIF, TIFF (or JPEG) picture as a JPEG of quality 100 in 24-bit
// colour. `target` must be QLN_KIND_JPEG (253 otherwise). 0; -4 damaged; -16 a kind or layout
// that cannot be decoded; -9 too many pixels; 154 encoding failed; 254.
int convert_image(const unsigned char* bytes, size_t length, int target, std::vector<unsigned char>& out);

// What a LOB value's bytes become in its cell.
enum class qln_lob_picture {
    thumbnail,    // `out` holds the JPEG thumbnail and its pixel size
    not_image,    // no picture, or one that cannot be decoded: the cell shows 【Not Image】
    too_long,     // the thumbnail is larger than QLN_MAX_THUMBNAIL: 【Too Long】
    no_memory,
};

struct qln_thumbnail {
    std::vector<unsigned char> jpeg;
    int width = 0;
    int height = 0;
};

// Recognises the bytes by their signature; JPEGs are scaled directly, BMP, PNG, GIF and TIFF
// pictures are re-encoded first.
qln_lob_picture qln_lob_thumbnail(const unsigned char* bytes, size_t length, int box, qln_thumbnail& out);
