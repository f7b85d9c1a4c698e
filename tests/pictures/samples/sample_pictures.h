// Small pictures of every kind for tests. Every picture shows the same pattern: red grows
// from left to right, green from top to bottom, blue is 128.
#pragma once

#include <string>
#include <vector>

using bytes = std::vector<unsigned char>;

struct sample_rgb {
    int r, g, b;
};
sample_rgb sample_colour(int x, int y, int width, int height);

// components 1 (grey), 3 (colour) or 4 (CMYK; `ycck` stores it as YCCK). Four-component
// pictures carry Adobe's marker and store ink inverted, as Photoshop writes them.
bytes sample_jpeg(int width, int height, int components = 3, bool progressive = false, bool ycck = false);
bytes sample_png(int width, int height, bool alpha = false, bool palette = false, bool interlaced = false);
bytes sample_gif(int width, int height, bool interlaced = false, bool transparent_corner = false);
bytes sample_tiff(const std::string& folder, int width, int height, bool big_endian = false);
// bits 1, 4, 8 (through a palette of the pattern's greys), 16, 24 or 32.
bytes sample_bmp(int width, int height, int bits = 24, bool top_down = false);
// Headers of vector pictures: an EMF whose frame is given in hundredths of a millimetre,
// a placeable WMF whose box is given in units of `per_inch`.
bytes sample_emf(int frame_right, int frame_bottom);
bytes sample_wmf(int box_right, int box_bottom, int per_inch);

// A fresh empty folder of the build tree for one test's files.
std::string picture_test_folder(const std::string& name);

// A file's bytes, and writing bytes to a file.
bytes read_bytes(const std::string& path);
void write_bytes(const std::string& path, const bytes& data);
