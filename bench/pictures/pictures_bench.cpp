// Thumbnails and books full of them.
//   pictures_bench thumbnails            makes thumbnails of 640 x 480 JPEGs; prints thumbnails per second
//   pictures_bench boks|xlsxwriter OUT   puts 20,000 different thumbnails into a book, one a row, with the
//                                        workbook library or libxlsxwriter; prints pictures per second
#include "pictures/thumbnail.h"
#include "workbook/boks.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef QL_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

constexpr int PICTURES = 20000;
// Fewer than PICTURES, as each one is a full 640 x 480 source held in memory at once.
constexpr int SOURCES = 200;

using clock_type = std::chrono::steady_clock;

// A 640 x 480 colour gradient whose tone depends on `seed`.
std::vector<unsigned char> source_jpeg(int seed)
{
    qln_image image;
    qln_image_allocate(image, 640, 480, 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Rows lie one after another at three bytes a pixel: x = 2, y = 1 starts at (640 + 2)
            // * 3 = 1926.
            unsigned char* p = &image.pixels[(static_cast<size_t>(y) * 640 + x) * 3];
            // Dividing by 639, the last x, makes the ramp run exactly from 0 to 255; y does the
            // same with 479.
            p[0] = static_cast<unsigned char>(x * 255 / 639);
            p[1] = static_cast<unsigned char>(y * 255 / 479);
            // Wraps at 256, so seed 7 gives 259 - 256 = 3. As 37 is odd, no two of the seeds below
            // 256 share a tone.
            p[2] = static_cast<unsigned char>(seed * 37);
        }
    }
    std::vector<unsigned char> out;
    qln_encode_jpeg(image, 90, out);
    return out;
}

// PICTURES thumbnails, each different: the row number is written into its corner pixels.
std::vector<qln_thumbnail> thumbnails()
{
    qln_thumbnail base;
    std::vector<unsigned char> jpeg = source_jpeg(1);
    qln_lob_thumbnail(jpeg.data(), jpeg.size(), 110, base);
    qln_image pixels;
    // The thumbnail is decoded once, so that each picture below costs only a change of two bytes
    // and an encoding.
    qln_decode_jpeg(base.jpeg.data(), base.jpeg.size(), 0, pixels);
    std::vector<qln_thumbnail> all(PICTURES);
    for (int i = 0; i < PICTURES; ++i) {
        // Low byte, then the next one: picture 300 gets 44 and 1. Two bytes tell 65,536 pictures
        // apart, enough for PICTURES.
        pixels.pixels[0] = static_cast<unsigned char>(i);
        pixels.pixels[1] = static_cast<unsigned char>(i >> 8);
        qln_encode_jpeg(pixels, 75, all[i].jpeg);
        // The size travels with the bytes because run_boks() has to pass it along with them.
        all[i].width = pixels.width;
        all[i].height = pixels.height;
    }
    return all;
}

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The sources are made before the clock starts, so the rate covers the making of thumbnails and
// not the encoding of their input.
int run_thumbnails()
{
    std::vector<std::vector<unsigned char>> sources;
    for (int i = 0; i < SOURCES; ++i) {
        sources.push_back(source_jpeg(i));
    }
    auto start = clock_type::now();
    size_t bytes = 0;
    for (const auto& source : sources) {
        qln_thumbnail thumb;
        // Any other outcome ends the run, so a printed rate stands for SOURCES thumbnails really
        // made.
        if (qln_lob_thumbnail(source.data(), source.size(), 110, thumb) != qln_lob_picture::thumbnail) {
            return 1;
        }
        bytes += thumb.jpeg.size();
    }
    double s = seconds_since(start);
    std::printf("thumbnails=%d bytes=%zu seconds=%.3f thumbnails_per_second=%.0f\n", SOURCES, bytes, s, SOURCES / s);
    return 0;
}

// The clock runs from before the book is opened until after it is saved, as in run_xlsxwriter(),
// so the two rates compare whole books.
int run_boks(const char* path, const std::vector<qln_thumbnail>& pictures)
{
    auto start = clock_type::now();
    // Owned by the pointer, so each early return below frees it.
    auto book = std::make_unique<XLS_BOOK>();
    std::string option = std::string("CHARSET=UTF8 BOOK=\"") + path + "\"";
    if (BOKS_open_book(book.get(), option.c_str()) != 0 || BOKS_open_sheet(book.get(), "SHEET_NAME=Pictures") != 0) {
        return 1;
    }
    char cell[32];
    for (int r = 0; r < PICTURES; ++r) {
        const qln_thumbnail& t = pictures[r];
        // Rows and columns count from 1 here: picture 0 goes to row 1, column 2.
        BOKS_cell_name(r + 1, 2, cell);
        if (BOKS_put_image_memory(book.get(), cell, 202, t.jpeg.data(), static_cast<int>(t.jpeg.size()), t.width,
                                  t.height, 0.5, 2.0, 2.0, "") != 0) {
            std::fprintf(stderr, "picture %d: %s\n", r, book->log.error_info);
            return 1;
        }
    }
    if (BOKS_close_book(book.get(), "SAVE") != 0) {
        std::fprintf(stderr, "save: %s\n", book->log.error_info);
        return 1;
    }
    double s = seconds_since(start);
    std::printf("writer=boks pictures=%d seconds=%.3f pictures_per_second=%.0f\n", PICTURES, s, PICTURES / s);
    return 0;
}

#ifdef QL_HAVE_XLSXWRITER
// Puts the same pictures into the same cells as run_boks(). This library counts from 0, so column
// 1 here is column 2 there.
int run_xlsxwriter(const char* path, const std::vector<qln_thumbnail>& pictures)
{
    auto start = clock_type::now();
    lxw_workbook* workbook = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Pictures");
    for (int r = 0; r < PICTURES; ++r) {
        const qln_thumbnail& t = pictures[r];
        lxw_image_options options{};
        // Offset 2 and scale 0.5 are the figures run_boks() passes too; change them together, or
        // the writers no longer do equal work.
        options.x_offset = options.y_offset = 2;
        options.x_scale = options.y_scale = 0.5;
        if (worksheet_insert_image_buffer_opt(sheet, static_cast<lxw_row_t>(r), 1, t.jpeg.data(), t.jpeg.size(),
                                              &options) != LXW_NO_ERROR) {
            return 1;
        }
    }
    // libxlsxwriter assembles and writes the file in this call, so the clock must not stop before
    // it.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        return 1;
    }
    double s = seconds_since(start);
    std::printf("writer=xlsxwriter pictures=%d seconds=%.3f pictures_per_second=%.0f\n", PICTURES, s, PICTURES / s);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    // Tested before the argument count below, since this mode takes no OUT.
    if (argc >= 2 && std::strcmp(argv[1], "thumbnails") == 0) {
        return run_thumbnails();
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: pictures_bench thumbnails | boks OUT.xlsx | xlsxwriter OUT.xlsx\n");
        return 2;
    }
    // Built once, outside either writer's clock.
    std::vector<qln_thumbnail> pictures = thumbnails();
    if (std::strcmp(argv[1], "boks") == 0) {
        return run_boks(argv[2], pictures);
    }
#ifdef QL_HAVE_XLSXWRITER
    if (std::strcmp(argv[1], "xlsxwriter") == 0) {
        return run_xlsxwriter(argv[2], pictures);
    }
#endif
    // A build without libxlsxwriter also ends here when asked for xlsxwriter.
    std::fprintf(stderr, "unknown writer %s\n", argv[1]);
    return 2;
}
