// Thumbnails: their size, resampling and encoding, the re-encoding of other kinds, and what
// every kind of LOB content (damaged ones included) becomes.
#include "core/codes.h"
#include "pictures/file_kinds.h"
#include "pictures/thumbnail.h"
#include "tests/pictures/samples/sample_pictures.h"

#include <gtest/gtest.h>


namespace {

// The first value of a JPEG's first quantisation table and whether its frame is baseline.
struct jpeg_facts {
    // Stays at -1 until a table is seen. That marks a JPEG without one and also lets the walk keep
    // the first table's value when later tables follow.
    int first_quantiser = -1;
    bool baseline = false;
};

// Walks the header segments from offset 2, past the two-byte start marker, reading each one's
// marker byte and big-endian length. The walk ends at the scan, near the end of the bytes, or
// where a segment does not start with 0xFF.
jpeg_facts facts_of(const bytes& jpeg)
{
    jpeg_facts f;
    for (size_t i = 2; i + 4 < jpeg.size() && jpeg[i] == 0xFF;) {
        int marker = jpeg[i + 1];
        size_t length = static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (marker == 0xDB && f.first_quantiser < 0) {
            // Offset 5 skips the marker (2 bytes), the length (2) and the byte holding the table's
            // precision and number, so it lands on the first step.
            f.first_quantiser = jpeg[i + 5];
        }
        if (marker == 0xC0) {
            f.baseline = true;
        }
        // Compressed data follows the scan header and has no segment lengths to step by, so the
        // walk has to stop here.
        if (marker == 0xDA) {
            break;
        }
        // The length counts its own two bytes but not the marker's: a segment of length 67 is left
        // by a step of 69.
        i += 2 + length;
    }
    return f;
}

TEST(Thumbnails, TheLongerSideFillsTheBox)
{
    // The short side is scaled by box over longer side, cut to a whole number and held at 1 or
    // more. 200x300 in a box of 220 gives 200 x 220 / 300 = 146.67, so 146; 3000x2 in 110 gives
    // 0.07, raised to 1.
    struct row {
        int width, height, box;
        int thumb_width, thumb_height;
    } rows[] = {
        {1000, 500, 110, 110, 55},
        {500, 1000, 110, 55, 110},
        {104, 104, 110, 110, 110},  // smaller pictures grow to the box
        {300, 200, 165, 165, 110},
        {200, 300, 220, 146, 220},
        {3000, 2, 110, 110, 1},     // the short side keeps one pixel
        {2, 3000, 220, 1, 220},
    };
    for (const row& r : rows) {
        bytes jpeg = sample_jpeg(r.width, r.height);
        bytes thumb;
        int width = 0, height = 0;
        ASSERT_EQ(make_jpeg_thumbnail(r.box, jpeg.data(), jpeg.size(), thumb, width, height), 0);
        EXPECT_EQ(width, r.thumb_width) << r.width << "x" << r.height;
        EXPECT_EQ(height, r.thumb_height) << r.width << "x" << r.height;
        // Decoding the result checks that the width and height handed back are those of the
        // encoded picture.
        qln_image decoded;
        ASSERT_EQ(qln_decode_jpeg(thumb.data(), thumb.size(), 0, decoded), 0);
        EXPECT_EQ(decoded.width, r.thumb_width);
        EXPECT_EQ(decoded.height, r.thumb_height);
        // Quality 75 halves the standard tables: the first luminance step 16 becomes 8.
        jpeg_facts f = facts_of(thumb);
        EXPECT_EQ(f.first_quantiser, 8);
        EXPECT_TRUE(f.baseline);
    }
    bytes out;
    int width = 0, height = 0;
    bytes jpeg = sample_jpeg(8, 8);
    EXPECT_EQ(make_jpeg_thumbnail(0, jpeg.data(), jpeg.size(), out, width, height), RTN_INVALID);
    bytes png = sample_png(8, 8);
    // PNG bytes are refused here; other kinds become JPEG through convert_image or
    // qln_lob_thumbnail, tested below.
    EXPECT_EQ(make_jpeg_thumbnail(110, png.data(), png.size(), out, width, height), RTN_FORMAT);
}

TEST(Thumbnails, ResamplingTakesTheNearestPixelAtOrBefore)
{
    qln_image in;
    in.width = 5;
    in.height = 2;
    in.components = 1;
    in.pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    qln_image out;
    // Column j takes input column floor(5 / 3 x j): 0, 1, 3; rows floor(2 / 4 x i): 0, 0, 1, 1.
    ASSERT_EQ(qln_resample(in, 3, 4, qln_colour_mode::as_is, out), 0);
    // The values tell cutting from rounding: 5 / 3 is 1.67, so output column 1 takes 20 from input
    // column 1, where rounding would take 30.
    EXPECT_EQ(out.pixels, (std::vector<unsigned char>{10, 20, 40, 10, 20, 40, 60, 70, 90, 60, 70, 90}));

    qln_image rgb;
    rgb.width = 3;
    rgb.height = 1;
    rgb.components = 3;
    // The first two pixels differ by one step of green, which pins the edge of black_to_white: 15,
    // 15, 15 turns white and 15, 16, 15 stays. The size does not change, so a changed pixel is the
    // colour mode's doing.
    rgb.pixels = {15, 15, 15, 15, 16, 15, 200, 100, 50};
    ASSERT_EQ(qln_resample(rgb, 3, 1, qln_colour_mode::black_to_white, out), 0);
    EXPECT_EQ(out.pixels, (std::vector<unsigned char>{255, 255, 255, 15, 16, 15, 200, 100, 50}));
    ASSERT_EQ(qln_resample(rgb, 3, 1, qln_colour_mode::grey, out), 0);
    EXPECT_EQ(out.components, 1);
    // Grey is rounded, not cut: 15, 16, 15 weighs 15.587 and gives 16; 200, 100, 50 weighs 59.8 +
    // 58.7 + 5.7 = 124.2 and gives 124.
    EXPECT_EQ(out.pixels, (std::vector<unsigned char>{15, 16, 124}));  // 0.299 R + 0.587 G + 0.114 B
    EXPECT_EQ(qln_resample(rgb, 0, 1, qln_colour_mode::as_is, out), RTN_INVALID);
}

TEST(Thumbnails, ConvertingGivesAJpegOfQuality100InColour)
{
    std::string folder = picture_test_folder("convert");
    for (const bytes& picture : {sample_png(20, 10), sample_gif(20, 10), sample_bmp(20, 10, 8),
                                 sample_tiff(folder, 20, 10), sample_jpeg(20, 10, 1)}) {
        bytes jpeg;
        ASSERT_EQ(convert_image(picture.data(), picture.size(), QLN_KIND_JPEG, jpeg), 0);
        qln_image decoded;
        ASSERT_EQ(qln_decode_jpeg(jpeg.data(), jpeg.size(), 0, decoded), 0);
        EXPECT_EQ(decoded.width, 20);
        EXPECT_EQ(decoded.height, 10);
        EXPECT_EQ(decoded.components, 3);
        // At quality 100 the scaled steps fall to nothing and are held at 1, which tells this
        // encoding from the 8 of a thumbnail.
        EXPECT_EQ(facts_of(jpeg).first_quantiser, 1);
    }
    bytes png = sample_png(4, 4), out;
    // The target alone decides here: PNG is refused as a target even for a picture that is already
    // a PNG.
    EXPECT_EQ(convert_image(png.data(), png.size(), QLN_KIND_PNG, out), QLN_PIC_TARGET);
    bytes emf = sample_emf(100, 100);
    EXPECT_EQ(convert_image(emf.data(), emf.size(), QLN_KIND_JPEG, out), RTN_UNSUPPORTED);
}

TEST(LobThumbnails, EveryKindBecomesAThumbnailOrAMarker)
{
    std::string folder = picture_test_folder("lob");
    std::string pdf_text = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << >>\n%%EOF\n";
    struct row {
        const char* what;
        bytes data;
        qln_lob_picture result;
    } rows[] = {
        {"JPEG", sample_jpeg(200, 100), qln_lob_picture::thumbnail},
        {"CMYK JPEG", sample_jpeg(200, 100, 4), qln_lob_picture::thumbnail},
        {"YCCK JPEG", sample_jpeg(200, 100, 4, false, true), qln_lob_picture::thumbnail},
        {"PNG", sample_png(200, 100), qln_lob_picture::thumbnail},
        {"GIF", sample_gif(200, 100), qln_lob_picture::thumbnail},
        {"TIFF", sample_tiff(folder, 200, 100), qln_lob_picture::thumbnail},
        {"BMP", sample_bmp(200, 100), qln_lob_picture::thumbnail},
        {"PDF", bytes(pdf_text.begin(), pdf_text.end()), qln_lob_picture::not_image},
        {"EMF", sample_emf(5080, 2540), qln_lob_picture::not_image},
        {"text", bytes(100, 'a'), qln_lob_picture::not_image},
        {"empty", bytes(), qln_lob_picture::not_image},
    };
    for (const row& r : rows) {
        qln_thumbnail thumb;
        // The empty row passes length 0 with a pointer that may be null, since an empty vector
        // need not have storage.
        ASSERT_EQ(qln_lob_thumbnail(r.data.data(), r.data.size(), 110, thumb), r.result) << r.what;
        if (r.result != qln_lob_picture::thumbnail) {
            EXPECT_TRUE(thumb.jpeg.empty()) << r.what;
            continue;
        }
        EXPECT_EQ(thumb.width, 110) << r.what;
        EXPECT_EQ(thumb.height, 55) << r.what;
        // Every kind keeps its colours, the converted CMYK ones included.
        qln_image decoded;
        ASSERT_EQ(qln_decode_jpeg(thumb.jpeg.data(), thumb.jpeg.size(), 0, decoded), 0) << r.what;
        // Pixel (82, 27) of the 110x55 thumbnail comes from about (149, 49) of the 200x100 source,
        // next to the (150, 50) whose colour is asked for below. The factor 3 relies on three
        // components per pixel.
        const unsigned char* p = &decoded.pixels[(static_cast<size_t>(27) * 110 + 82) * 3];
        sample_rgb want = sample_colour(150, 50, 200, 100);
        // The tolerance of 32 leaves room for lossy encoding and for the source pixel being one
        // off.
        EXPECT_NEAR(p[0], want.r, 32) << r.what;
        EXPECT_NEAR(p[1], want.g, 32) << r.what;
        EXPECT_NEAR(p[2], want.b, 32) << r.what;
    }
}

TEST(LobThumbnails, DamagedPicturesGiveAThumbnailOrAMarkerNeverACrash)
{
    std::string folder = picture_test_folder("damaged");
    const bytes pictures[] = {
        sample_jpeg(48, 32),       sample_jpeg(48, 32, 3, true), sample_jpeg(48, 32, 4),
        sample_png(48, 32, true),  sample_png(48, 32, false, false, true),
        sample_gif(48, 32, true),  sample_tiff(folder, 48, 32),  sample_tiff(folder, 48, 32, true),
        sample_bmp(48, 32, 4),     sample_bmp(48, 32, 32, true),
    };
    int thumbnails = 0, markers = 0;
    for (const bytes& picture : pictures) {
        std::vector<bytes> damaged;
        // Fifteen cuts, from 1/16 to 15/16 of the picture. Multiplying before dividing keeps the
        // steps even for sizes that 16 does not divide.
        for (size_t k = 1; k < 16; ++k) {
            damaged.emplace_back(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(picture.size() * k / 16));
        }
        for (size_t k = 0; k < 24; ++k) {
            bytes b = picture;
            // The flips start at offset 8, leaving the leading bytes whole so that damage also
            // lands behind the signature; k stops at 23, which keeps the offset inside the
            // picture.
            size_t at = 8 + (b.size() - 8) * k / 24;
            b[at] ^= 0xFF;
            // The clamp keeps the second write in bounds when the flipped byte is the last one;
            // that byte then simply becomes 0xFF.
            b[std::min(at + 1, b.size() - 1)] = 0xFF;
            damaged.push_back(std::move(b));
        }
        for (const bytes& b : damaged) {
            qln_thumbnail thumb;
            qln_lob_picture result = qln_lob_thumbnail(b.data(), b.size(), 110, thumb);
            ASSERT_TRUE(result == qln_lob_picture::thumbnail || result == qln_lob_picture::not_image);
            if (result == qln_lob_picture::thumbnail) {
                ++thumbnails;
                // Damage may change the size a header states, so the check covers just the longer
                // side and not the 110x73 of the whole picture.
                EXPECT_EQ(std::max(thumb.width, thumb.height), 110);
                EXPECT_FALSE(thumb.jpeg.empty());
            } else {
                ++markers;
                EXPECT_TRUE(thumb.jpeg.empty());
            }
        }
    }
    // Both outcomes occur: a JPEG cut short still shows its top, a PNG cut short does not.
    EXPECT_GT(thumbnails, 0);
    EXPECT_GT(markers, 0);
}

TEST(LobThumbnails, SizesOfTheViewerSettings)
{
    EXPECT_EQ(qln_thumbnail_geometry(0).box, 110);
    EXPECT_EQ(qln_thumbnail_geometry(0).row_height, 40);
    EXPECT_EQ(qln_thumbnail_geometry(1).box, 165);
    EXPECT_EQ(qln_thumbnail_geometry(1).row_height, 60);
    EXPECT_EQ(qln_thumbnail_geometry(2).box, 220);
    EXPECT_EQ(qln_thumbnail_geometry(2).row_height, 80);
    // A setting outside 0 to 2 falls back to the sizes of setting 0.
    EXPECT_EQ(qln_thumbnail_geometry(7).box, 110);
}

}  // namespace
