/*
 * Builds small pictures for tests and returns each as a vector of bytes. The raster formats share
 * one colour function, so a decoded pixel can be compared with a computed value; the palette PNG
 * instead uses four fixed colours. JPEG, PNG, GIF and TIFF are encoded by their libraries, while
 * BMP, EMF and WMF are put together field by field with the little-endian helpers. PNG and GIF
 * output arrives through append callbacks, JPEG output in a buffer from the library, and TIFF
 * output in a file that is read back.
 */
#include "tests/pictures/samples/sample_pictures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <iterator>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <tiffio.h>

namespace {

// Appends the low byte first and drops everything above 16 bits.
void put16(bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// The low half goes first, so a constant comes out reversed: 0x9AC6CDD7 is stored as D7 CD C6 9A.
void put32(bytes& b, unsigned v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Three bytes per pixel with no padding at the end, so pixel x starts at 3 * x.
std::vector<unsigned char> rgb_row(int y, int width, int height)
{
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) {
        sample_rgb c = sample_colour(x, y, width, height);
        row.push_back(static_cast<unsigned char>(c.r));
        row.push_back(static_cast<unsigned char>(c.g));
        row.push_back(static_cast<unsigned char>(c.b));
    }
    return row;
}

// libpng calls this for each piece of output; the pointer is the vector given to png_set_write_fn.
void png_append(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// giflib compares the returned count with the one it asked for, so returning `n` reports success.
int gif_append(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

// Dividing by width - 1 makes the last column reach exactly 255: a width of 4 gives red 0, 85,
// 170, 255. A side of one pixel divides by 1 instead of 0 and gives 0.
sample_rgb sample_colour(int x, int y, int width, int height)
{
    return {x * 255 / (width > 1 ? width - 1 : 1), y * 255 / (height > 1 ? height - 1 : 1), 128};
}

bytes sample_jpeg(int width, int height, int components, bool progressive, bool ycck)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first, and the settings below come
    // after or they would be overwritten. CMYK input is stored as CMYK unless YCCK is asked for.
    jpeg_set_defaults(&cinfo);
    if (components == 4 && ycck) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    }
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) {
        // The scan script is made for the components and colour space in force at this moment, so
        // this has to follow jpeg_set_colorspace.
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        std::vector<unsigned char> rgb = rgb_row(y, width, height);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[3 * x];
            if (components == 1) {
                // Grey is the red value alone, so a grey picture changes only from left to right.
                row[x] = p[0];
            } else if (components == 3) {
                std::memcpy(&row[3 * x], p, 3);
            } else {
                // No black ink; the inverted amounts of C, M and Y are the RGB values.
                row[4 * x] = p[0], row[4 * x + 1] = p[1], row[4 * x + 2] = p[2], row[4 * x + 3] = 255;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing flushes the last data and sets `buffer` and `size` to their final values, so the
    // copy is made after it. The library allocated the buffer with malloc and leaves freeing it to
    // the caller.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

bytes sample_png(int width, int height, bool alpha, bool palette, bool interlaced)
{
    bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_append, nullptr);
    // `palette` wins over `alpha`: with both set the picture has no transparency.
    int type = palette ? PNG_COLOR_TYPE_PALETTE : alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        // Four colours: red, green, blue, white; index by quarter of the width.
        png_color colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        png_set_PLTE(png, info, colours, 4);
    }
    png_write_info(png, info);
    if (interlaced) {
        png_set_interlace_handling(png);
    }
    // png_write_image goes over the rows once per pass, seven times for Adam7, so all of them are
    // kept until it returns.
    std::vector<std::vector<unsigned char>> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<unsigned char> rgb = rgb_row(y, width, height);
        std::vector<unsigned char> row;
        for (int x = 0; x < width; ++x) {
            if (palette) {
                // Gives 0 to 3 for any width: with 8 columns, two for each colour.
                row.push_back(static_cast<unsigned char>(x * 4 / width));
                continue;
            }
            row.insert(row.end(), &rgb[3 * x], &rgb[3 * x] + 3);
            if (alpha) {
                row.push_back(x < width / 2 ? 0 : 255);  // the left half is transparent
            }
        }
        rows.push_back(std::move(row));
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) {
        pointers.push_back(r.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bytes sample_gif(int width, int height, bool interlaced, bool transparent_corner)
{
    bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_append, &error);
    // 64 colours: 8 steps of red by 8 steps of green, blue 128.
    GifColorType colours[64];
    for (int i = 0; i < 64; ++i) {
        // The low three bits of the index are the red step, the next three the green step. Index 9
        // is step 1 of both, which is 36 of 255.
        colours[i] = {static_cast<GifByteType>((i % 8) * 255 / 7), static_cast<GifByteType>((i / 8) * 255 / 7), 128};
    }
    ColorMapObject* map = GifMakeMapObject(64, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 6, 0, map);
    if (transparent_corner) {
        GraphicsControlBlock control{};
        // Index 0 is the darkest step of red and green, which is where the top left corner falls.
        // Every pixel that rounds to it becomes transparent, not just the corner one.
        control.TransparentColor = 0;
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        GifByteType block[4];
        size_t n = EGifGCBToExtension(&control, block);
        // A graphics control block applies to the image after it, so it is written before the
        // image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block);
    }
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    auto line = [&](int y) {
        std::vector<GifPixelType> row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) {
            sample_rgb c = sample_colour(x, y, width, height);
            // Rounds to the nearest of the eight steps: 128 gives (896 + 127) / 255 = 4. The
            // largest index is 7 + 8 * 7 = 63, the end of the colour map.
            row[x] = static_cast<GifPixelType>((c.r * 7 + 127) / 255 + 8 * ((c.g * 7 + 127) / 255));
        }
        EGifPutLine(gif, row.data(), width);
    };
    if (interlaced) {
        // giflib writes lines in the order they are given, so the interlaced order is made here:
        // rows 0, 8, 16, then 4, 12, then 2, 6, 10, then the odd ones.
        static const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = starts[pass]; y < height; y += steps[pass]) {
                line(y);
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            line(y);
        }
    }
    // Closing writes the trailer, without which the GIF in `out` is incomplete. The screen
    // descriptor took its own copy of the map, so this one is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

bytes sample_tiff(const std::string& folder, int width, int height, bool big_endian)
{
    std::string path = folder + (big_endian ? "/sample_be.tif" : "/sample_le.tif");
    // The letter after "w" fixes the byte order, b for big-endian and l for little-endian,
    // whatever the machine uses.
    TIFF* tif = TIFFOpen(path.c_str(), big_endian ? "wb" : "wl");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    for (int y = 0; y < height; ++y) {
        std::vector<unsigned char> row = rgb_row(y, width, height);
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    // The directory of tags is written on closing, so the file may only be read back afterwards.
    TIFFClose(tif);
    return read_bytes(path);
}

bytes sample_bmp(int width, int height, int bits, bool top_down)
{
    // Rows are padded to whole groups of four bytes: 5 pixels of 24 bits are 120 bits, and (120 +
    // 31) / 32 * 4 = 16 bytes.
    const int stride = (width * bits + 31) / 32 * 4;
    const int colours = bits <= 8 ? 1 << bits : 0;
    // File header, info header and four bytes per palette colour: 54 for 24 bits, 54 + 1024 = 1078
    // for 8 bits.
    const unsigned data_at = 14 + 40 + 4 * colours;
    bytes b = {'B', 'M'};
    put32(b, data_at + static_cast<unsigned>(stride * height));
    put32(b, 0);
    put32(b, data_at);
    put32(b, 40);
    put32(b, static_cast<unsigned>(width));
    // A negative height tells readers that the top row is stored first.
    put32(b, static_cast<unsigned>(top_down ? -height : height));
    put16(b, 1);
    put16(b, static_cast<unsigned>(bits));
    for (int i = 0; i < 6; ++i) {
        put32(b, 0);  // BI_RGB, image size, resolutions, colours used and important
    }
    for (int i = 0; i < colours; ++i) {
        unsigned char grey = static_cast<unsigned char>(i * 255 / (colours - 1));
        b.insert(b.end(), {grey, grey, grey, 0});
    }
    for (int line = 0; line < height; ++line) {
        // Without `top_down` the first stored line is the bottom row of the picture.
        int y = top_down ? line : height - 1 - line;
        std::vector<unsigned char> row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < width; ++x) {
            sample_rgb c = sample_colour(x, y, width, height);
            if (bits <= 8) {
                // Grey steps growing from left to right.
                unsigned index = static_cast<unsigned>(x * (colours - 1) / (width > 1 ? width - 1 : 1));
                // Pixels fill each byte from its highest bits down. With 4 bits, pixel 0 is
                // shifted by 4 and pixel 1 by 0, both in byte 0.
                size_t bit = static_cast<size_t>(x) * bits;
                row[bit / 8] |= static_cast<unsigned char>(index << (8 - bits - bit % 8));
            } else if (bits == 16) {
                // Five bits for each colour, with blue lowest and the top bit left 0.
                unsigned v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
                row[2 * x] = static_cast<unsigned char>(v), row[2 * x + 1] = static_cast<unsigned char>(v >> 8);
            } else {
                // Stored as blue, green, red; with 32 bits the fourth byte keeps its 0.
                unsigned char* p = &row[static_cast<size_t>(x) * (bits / 8)];
                p[0] = static_cast<unsigned char>(c.b), p[1] = static_cast<unsigned char>(c.g);
                p[2] = static_cast<unsigned char>(c.r);
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

bytes sample_emf(int frame_right, int frame_bottom)
{
    bytes b;
    put32(b, 1);    // EMR_HEADER
    put32(b, 88);   // its size
    for (int v : {0, 0, 100, 100}) {
        put32(b, static_cast<unsigned>(v));  // bounds in device pixels
    }
    for (int v : {0, 0, frame_right, frame_bottom}) {
        put32(b, static_cast<unsigned>(v));
    }
    put32(b, 0x464D4520);  // " EMF"
    // The fields above fill 44 bytes; zeros make up the rest of the size stated in the header.
    while (b.size() < 88) {
        b.push_back(0);
    }
    return b;
}

bytes sample_wmf(int box_right, int box_bottom, int per_inch)
{
    bytes b;
    put32(b, 0x9AC6CDD7);
    put16(b, 0);
    for (int v : {0, 0, box_right, box_bottom, per_inch}) {
        put16(b, static_cast<unsigned>(v));
    }
    put32(b, 0);
    put16(b, 0);  // checksum, not checked
    // The metafile header: type, header size, version, size, objects, largest record, members.
    for (int v : {1, 9, 0x300}) {
        put16(b, static_cast<unsigned>(v));
    }
    // Sizes are counted in 16-bit words: nine for this header and three for the end record make
    // 12.
    put32(b, 12);
    put16(b, 0);
    put32(b, 3);
    put16(b, 0);
    put32(b, 3);    // the end record
    put16(b, 0);
    return b;
}

// A file that cannot be opened gives an empty vector and no error.
bytes read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The folder must exist, since the stream does not create it, and a
// failed write is not reported.
void write_bytes(const std::string& path, const bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Removing the folder first keeps files of an earlier run out of the test. Two tests using the
// same name would delete each other's files.
std::string picture_test_folder(const std::string& name)
{
    std::filesystem::path dir = std::filesystem::path(QL_BINARY_DIR) / "test_pictures_files" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}
