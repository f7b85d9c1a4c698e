// The JPEG pictures of real Data Pump dumps (a BLOB column of DEMO_PRODUCT_INFO), taken out
// with quilcli, become thumbnails placed in a book that two real readers open.
#include "pictures/file_kinds.h"
#include "pictures/thumbnail.h"
#include "tests/pictures/samples/sample_pictures.h"
#include "tests/support/corpus_available.h"
#include "workbook/boks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unzip.h>

namespace {

namespace fs = std::filesystem;

// The dump is a file name below the corpus folder; the table is given with its schema, as quilcli
// expects it in TABLE=.
struct dump_table {
    const char* dump;
    const char* table;
};

const dump_table tables[] = {
    {"Shri1909003-University-admin-sql-p__YOUR_SCHEMA.DMP", "SHRI.DEMO_PRODUCT_INFO"},
    {"andrei-viorin-Relational-Databases-P__project.dmp", "PROJECT.DEMO_PRODUCT_INFO"},
};

// Writes one LOB file per row of the table's picture column into `folder`.
std::vector<bytes> product_pictures(const dump_table& t, const std::string& folder)
{
    std::string dump = std::string(QL_CORPUS_DIR) + "/" + t.dump;
    // The folder must exist before the call, because the shell opens quilcli.log in it before
    // quilcli starts. The log takes both output streams.
    std::string cmd = std::string("'") + QL_BINARY_DIR + "/apps/quilcli' FILE='" + dump + "' TABLE=" + t.table +
                      " LOB_COLUMN_NAME=PRODUCT_IMAGE LOB_FILE_DIRECTORY='" + folder + "' > '" + folder +
                      "/quilcli.log' 2>&1";
    // Only an expectation, so a failed run still returns the files it left, and the caller's count
    // shows how many are missing.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<bytes> pictures;
    // Files are numbered from 1, and the first missing number ends the list, so pictures after a
    // gap would not be picked up.
    for (int row = 1; fs::exists(folder + "/" + std::to_string(row) + ".lob"); ++row) {
        pictures.push_back(read_bytes(folder + "/" + std::to_string(row) + ".lob"));
    }
    return pictures;
}

// Returns the XML of the book's first drawing, or an empty text when the archive or the entry
// cannot be opened; the counts made from it are then 0.
std::string drawing_of(const std::string& book)
{
    std::string text;
    unzFile zip = unzOpen64(book.c_str());
    // The 1 asks minizip for a case-sensitive name match. An entry has to be located before it can
    // be opened.
    if (zip != nullptr && unzLocateFile(zip, "xl/drawings/drawing1.xml", 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char block[4096];
        int n;
        // The result is the number of bytes read, 0 at the end and negative on an error; the last
        // two both end the loop.
        while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0) {
            text.append(block, static_cast<size_t>(n));
        }
        unzCloseCurrentFile(zip);
    }
    if (zip != nullptr) {
        unzClose(zip);
    }
    return text;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs the whole path from dump to finished book: extract the pictures, reduce them, place one per
// row, save, then check the anchors in the drawing XML and let a Python script open the result.
TEST(CorpusThumbnails, ProductPicturesBecomeThumbnailsInABook)
{
    for (const dump_table& t : tables) QL_SKIP_WITHOUT_CORPUS(t.dump);
    fs::path folder = fs::path(QL_BINARY_DIR) / "test_pictures_files" / "corpus";
    // Pictures left from an earlier run would be picked up by product_pictures and could hide a
    // failed extraction.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<bytes> pictures;
    for (size_t i = 0; i < std::size(tables); ++i) {
        std::string out = (folder / ("dump" + std::to_string(i))).string();
        fs::create_directories(out);
        std::vector<bytes> found = product_pictures(tables[i], out);
        EXPECT_EQ(found.size(), 10u) << tables[i].dump;
        pictures.insert(pictures.end(), found.begin(), found.end());
    }
    ASSERT_EQ(pictures.size(), 20u);

    const qln_thumbnail_size small = qln_thumbnail_geometry(0);
    std::string path = (folder / "thumbnails.xlsx").string();
    auto book = std::make_unique<XLS_BOOK>();
    ASSERT_EQ(BOKS_open_book(book.get(), ("CHARSET=UTF8 BOOK=\"" + path + "\"").c_str()), 0);
    ASSERT_EQ(BOKS_open_sheet(book.get(), "SHEET_NAME=Products"), 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const bytes& picture = pictures[i];
        ASSERT_EQ(qln_bytes_kind(picture.data(), picture.size()), QLN_KIND_JPEG) << i;
        qln_thumbnail thumb;
        ASSERT_EQ(qln_lob_thumbnail(picture.data(), picture.size(), small.box, thumb), qln_lob_picture::thumbnail) << i;
        // These pictures are square: both sides fill the box.
        qln_image source;
        // A box of 0 decodes at full size, which gives the sides that the expected thumbnail is
        // worked out from.
        ASSERT_EQ(qln_decode_jpeg(picture.data(), picture.size(), 0, source), 0);
        int longer = std::max(source.width, source.height);
        // Integer division drops the fraction: a source of 240 x 100 in a box of 110 would give
        // 110 x 45, from 45.83.
        EXPECT_EQ(thumb.width, source.width * small.box / longer) << i;
        EXPECT_EQ(thumb.height, source.height * small.box / longer) << i;
        // Cell references count rows from 1, while the row numbers in the drawing checked below
        // count from 0.
        std::string row = std::to_string(i + 1);
        std::string values = row + ".HEIGHT=" + std::to_string(small.row_height) + " A" + row + "=\"picture " + row + "\"";
        ASSERT_EQ(BOKS_put_values(book.get(), values.c_str()), 0);
        ASSERT_EQ(BOKS_put_image_memory(book.get(), ("B" + row).c_str(), QLN_KIND_JPEG, thumb.jpeg.data(),
                                        static_cast<int>(thumb.jpeg.size()), thumb.width, thumb.height,
                                        QLN_THUMBNAIL_SCALE, QLN_THUMBNAIL_OFFSET, QLN_THUMBNAIL_OFFSET, ""),
                  0);
    }
    // The book has to be closed with SAVE before its file can be opened as a zip archive below.
    ASSERT_EQ(BOKS_close_book(book.get(), "SAVE"), 0) << book->log.error_info;

    // Every anchor: column B of its row, 2 points in, half the thumbnail's size.
    std::string drawing = drawing_of(path);
    // The casts cut the fraction, as the XML holds whole numbers. An offset of 2 gives 55498.68
    // and so 55498.
    long long offset = static_cast<long long>(QLN_THUMBNAIL_OFFSET * 189750 / 6.838);
    // Starts from a side of 110 pixels at 96 to the inch, turned into centimetres. The number has
    // to follow the box of qln_thumbnail_geometry(0) if that changes. The height repeats the width
    // because the pictures are square.
    long long cx = static_cast<long long>(110 / 96.0 * 2.54 * 360272 * QLN_THUMBNAIL_SCALE);
    std::string size = "<xdr:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cx) + "\"/>";
    EXPECT_EQ(occurrences(drawing, size), 20u) << drawing.substr(0, 2000);
    for (int r = 0; r < 20; ++r) {
        std::string from = "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>" + std::to_string(offset) + "</xdr:colOff><xdr:row>" +
                           std::to_string(r) + "</xdr:row><xdr:rowOff>" + std::to_string(offset) + "</xdr:rowOff>";
        // Exactly one anchor per row: two pictures on one row, or a row left out, would fail here
        // even with 20 anchors in total. Column 1 is B, since columns count from 0 as well.
        EXPECT_EQ(occurrences(drawing, from), 1u) << r;
    }

    std::string script = std::string(QL_SOURCE_DIR) + "/tests/workbook/check_book.py";
    std::string log = (folder / "check.log").string();
    std::string cmd = "/usr/bin/python3 '" + script + "' thumbnails '" + path + "' '" + folder.string() + "' > '" + log + "' 2>&1";
    // The script's exit code decides the result; its output goes to a log that is shown only on
    // failure.
    int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    EXPECT_EQ(rc, 0) << std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace
