// Decoding every picture kind to RGB, and refusing damaged pictures and ones that claim more
// pixels than any memory holds.
#include "core/codes.h"
#include "pictures/file_kinds.h"
#include "pictures/image.h"
#include "pictures/picture_size.h"
#include "tests/pictures/samples/sample_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <zlib.h>

namespace {

using decoder = std::function<int(const bytes&, qln_image&)>;

// Gives the five decoders one signature, so that tests can loop over tables of samples. The kind
// is captured by value, because the returned function outlives this call. A kind without its own
// case goes to the JPEG decoder, which gets a box of 0 and so does not reduce the picture.
decoder by_kind(int kind)
{
    return [kind](const bytes& b, qln_image& out) {
        switch (kind) {
        case QLN_KIND_BMP: return qln_decode_bmp(b.data(), b.size(), out);
        case QLN_KIND_PNG: return qln_decode_png(b.data(), b.size(), out);
        case QLN_KIND_GIF: return qln_decode_gif(b.data(), b.size(), out);
        case QLN_KIND_TIFF: return qln_decode_tiff(b.data(), b.size(), out);
        default: return qln_decode_jpeg(b.data(), b.size(), 0, out);
        }
    };
}

// Pixels lie row after row from the top without padding: in an image 40 wide with 3 components,
// pixel (2, 1) starts at (40 + 2) * 3 = 126. A grey image's single value is repeated, so it
// compares like a colour. Both x and y have to lie inside the image.
sample_rgb pixel(const qln_image& image, int x, int y)
{
    const unsigned char* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.components];
    return image.components == 1 ? sample_rgb{p[0], p[0], p[0]} : sample_rgb{p[0], p[1], p[2]};
}

// Whether a pixel is within `tolerance` of the expected colour in every component.
::testing::AssertionResult near(sample_rgb got, sample_rgb want, int tolerance)
{
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

TEST(Decoders, EveryKindComesOutAsItsPattern)
{
    std::string folder = picture_test_folder("decode");
    const int w = 40, h = 30;
    struct row {
        const char* what;
        bytes data;
        int kind;
        // The largest difference allowed in each component; 0 asks for the exact colour.
        int tolerance;  // lossy and reduced-colour kinds
    } rows[] = {
        {"JPEG", sample_jpeg(w, h), QLN_KIND_JPEG, 12},
        {"progressive JPEG", sample_jpeg(w, h, 3, true), QLN_KIND_JPEG, 12},
        {"CMYK JPEG", sample_jpeg(w, h, 4), QLN_KIND_JPEG, 12},
        {"YCCK JPEG", sample_jpeg(w, h, 4, false, true), QLN_KIND_JPEG, 12},
        {"PNG", sample_png(w, h), QLN_KIND_PNG, 0},
        {"interlaced PNG", sample_png(w, h, false, false, true), QLN_KIND_PNG, 0},
        {"GIF", sample_gif(w, h), QLN_KIND_GIF, 19},
        {"interlaced GIF", sample_gif(w, h, true), QLN_KIND_GIF, 19},
        {"TIFF", sample_tiff(folder, w, h), QLN_KIND_TIFF, 0},
        {"big-endian TIFF", sample_tiff(folder, w, h, true), QLN_KIND_TIFF, 0},
        {"BMP", sample_bmp(w, h), QLN_KIND_BMP, 0},
        {"top-down BMP", sample_bmp(w, h, 24, true), QLN_KIND_BMP, 0},
        {"32-bit BMP", sample_bmp(w, h, 32), QLN_KIND_BMP, 0},
        {"16-bit BMP", sample_bmp(w, h, 16), QLN_KIND_BMP, 8},
    };
    for (const row& r : rows) {
        // Checks that the sample is recognised from its bytes, so a wrong sample is not mistaken
        // for a decoder fault.
        ASSERT_EQ(qln_bytes_kind(r.data.data(), r.data.size()), r.kind) << r.what;
        qln_image image;
        ASSERT_EQ(by_kind(r.kind)(r.data, image), 0) << r.what;
        EXPECT_EQ(image.width, w) << r.what;
        EXPECT_EQ(image.height, h) << r.what;
        // CMYK and YCCK pictures must have been converted as well: they are stored with four
        // components and come out with three.
        EXPECT_EQ(image.components, 3) << r.what;
        // The corners and the middle reveal a flipped picture, such as a bottom-up BMP taken as
        // top-down. The first element names std::pair, which gives the plain braces after it their
        // type.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w / 2, h / 2}, {w - 1, h - 1}}) {
            EXPECT_TRUE(near(pixel(image, x, y), sample_colour(x, y, w, h), r.tolerance)) << r.what << " at " << x << "," << y;
        }
    }
}

TEST(Decoders, PalettesGreysAndTransparencyComeOutRight)
{
    const sample_rgb white{255, 255, 255};
    // Reused by the decodes below, so a decoder has to replace the size and pixels of the picture
    // before.
    qln_image image;
    // Transparent pixels lie on white; the opaque right half keeps its colour.
    bytes alpha_png = sample_png(8, 4, true);
    ASSERT_EQ(qln_decode_png(alpha_png.data(), alpha_png.size(), image), 0);
    EXPECT_TRUE(near(pixel(image, 0, 0), white, 0));
    EXPECT_TRUE(near(pixel(image, 7, 3), sample_colour(7, 3, 8, 4), 0));
    // Palette PNG: red, green, blue, white by quarters.
    bytes palette_png = sample_png(8, 2, false, true);
    // Each quarter is two pixels wide, so x = 5 falls in the third one, blue.
    ASSERT_EQ(qln_decode_png(palette_png.data(), palette_png.size(), image), 0);
    EXPECT_TRUE(near(pixel(image, 0, 0), {255, 0, 0}, 0));
    EXPECT_TRUE(near(pixel(image, 5, 1), {0, 0, 255}, 0));
    // GIF colour 0 (the top-left corner) is transparent.
    bytes gif = sample_gif(16, 16, false, true);
    ASSERT_EQ(qln_decode_gif(gif.data(), gif.size(), image), 0);
    EXPECT_TRUE(near(pixel(image, 0, 0), white, 0));
    EXPECT_TRUE(near(pixel(image, 15, 15), sample_colour(15, 15, 16, 16), 19));
    // Palette BMPs of 1, 4 and 8 bits: grey steps from black on the left to white on the right.
    for (int bits : {1, 4, 8}) {
        // BMP rows are padded to a multiple of four bytes. Nine pixels take 2, 5 or 9 bytes at
        // these depths and are stored in 4, 8 or 12, so padding taken for pixels would shift the
        // later rows.
        bytes bmp = sample_bmp(9, 3, bits);
        ASSERT_EQ(qln_decode_bmp(bmp.data(), bmp.size(), image), 0) << bits;
        EXPECT_TRUE(near(pixel(image, 0, 2), {0, 0, 0}, 0)) << bits;
        EXPECT_TRUE(near(pixel(image, 8, 0), white, 0)) << bits;
    }
    // A grey JPEG stays grey.
    bytes grey = sample_jpeg(10, 10, 1);
    ASSERT_EQ(qln_decode_jpeg(grey.data(), grey.size(), 0, image), 0);
    EXPECT_EQ(image.components, 1);
}

TEST(Decoders, JpegsAreReducedByDctScaling)
{
    struct row {
        int width, height, box;
        // Not the thumbnail's size: the decoder only gets near the box, and the exact fit is a
        // later step. Sides are rounded up, so 500 / 8 = 62.5 becomes 63. For n = 6 a scale of 1/8
        // would be too small, and 2/8 turns 1000 into 250.
        int decoded_width, decoded_height;
    } rows[] = {
        {104, 104, 110, 104, 104},  // smaller than the box: no reduction
        {240, 100, 110, 120, 50},   // n = 2
        {1000, 500, 110, 125, 63},  // n = 9: libjpeg reduces by 8 at most
        {500, 1000, 165, 125, 250}, // n = 6: the nearest larger scale libjpeg has, 2/8
    };
    for (const row& r : rows) {
        bytes jpeg = sample_jpeg(r.width, r.height);
        qln_image image;
        ASSERT_EQ(qln_decode_jpeg(jpeg.data(), jpeg.size(), r.box, image), 0);
        EXPECT_EQ(image.width, r.decoded_width) << r.width << "x" << r.height;
        EXPECT_EQ(image.height, r.decoded_height) << r.width << "x" << r.height;
    }
}

// The bytes of a picture with one of its size fields made enormous.
bytes claiming(bytes b, size_t at, std::initializer_list<unsigned char> field)
{
    // Overwrites in place, so the picture keeps its length. The field has to end within the bytes,
    // and the caller's copy is left alone.
    std::copy(field.begin(), field.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

// PNG's header chunk carries a checksum that libpng checks.
bytes png_claiming(uint32_t width, uint32_t height)
{
    bytes b = sample_png(4, 4);
    auto put_be = [&](size_t at, uint32_t v) {
        // PNG stores numbers with the highest byte first: 100000 becomes 00 01 86 A0.
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
        }
    };
    put_be(16, width);
    put_be(20, height);
    // Has to follow both size fields. The checksum covers the chunk type at 12 and the 13 data
    // bytes after it, 17 in all, and is stored at 29. With a stale checksum libpng would refuse
    // the header before its size was looked at.
    put_be(29, static_cast<uint32_t>(crc32(0, b.data() + 12, 17)));
    return b;
}

// The samples stay tiny while their headers claim billions of pixels. 100000 x 100000 is
// 10000000000, which does not fit in 32 bits, so a product taken in that width could pass a limit
// check.
TEST(Decoders, PicturesClaimingTooManyPixelsAreRefusedBeforeAnyAllocation)
{
    std::string folder = picture_test_folder("huge");
    bytes jpeg = sample_jpeg(8, 8);
    // 0 means not found, since a JPEG starts with its start-of-image marker and no frame header
    // can be at offset 0.
    size_t sof = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        // The marker of a baseline frame header. Height and width follow at offsets 5 and 7 from
        // it, two bytes each, and 0xFFDC is 65500, the largest side libjpeg accepts.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u);
    bytes tiff = sample_tiff(folder, 8, 8);
    struct row {
        const char* what;
        bytes data;
        int kind;
    } rows[] = {
        {"JPEG 65500 x 65500", claiming(jpeg, sof + 5, {0xFF, 0xDC, 0xFF, 0xDC}), QLN_KIND_JPEG},
        {"PNG 100000 x 100000", png_claiming(100000, 100000), QLN_KIND_PNG},
        {"GIF screen 65535 x 65535", claiming(sample_gif(8, 8), 6, {0xFF, 0xFF, 0xFF, 0xFF}), QLN_KIND_GIF},
        {"BMP 100000 x 100000", claiming(sample_bmp(8, 8), 18, {0xA0, 0x86, 1, 0, 0xA0, 0x86, 1, 0}), QLN_KIND_BMP},
    };
    for (const row& r : rows) {
        qln_image image;
        EXPECT_EQ(by_kind(r.kind)(r.data, image), RTN_OVERFLOW) << r.what;
        // No pixels may be left in the image, which shows that the refusal came before the buffer
        // was made.
        EXPECT_TRUE(image.pixels.empty()) << r.what;
    }
    // ImageWidth and ImageLength made LONG values of 200000.
    for (size_t at = 10; at + 12 <= tiff.size(); at += 2) {
        // Matches a little-endian directory entry by its bytes: tag 256 or 257, type SHORT or
        // LONG, and a count of 1. Entries are searched for because their place depends on how the
        // sample was written.
        if ((tiff[at] == 0 || tiff[at] == 1) && tiff[at + 1] == 1 && (tiff[at + 2] == 3 || tiff[at + 2] == 4) &&
            tiff[at + 3] == 0 && tiff[at + 4] == 1 && tiff[at + 5] == 0 && tiff[at + 6] == 0 && tiff[at + 7] == 0) {
            // Writes type, count and value behind the tag, ten bytes that the loop's bound keeps
            // inside the file. A LONG is needed because 200000, stored as 40 0D 03 00, does not
            // fit in a SHORT.
            tiff = claiming(tiff, at + 2, {4, 0, 1, 0, 0, 0, 0x40, 0x0D, 0x03, 0});
        }
    }
    qln_image image;
    // Only some failure is asked for here, not RTN_OVERFLOW as for the kinds above. If no entry
    // had been changed, the picture would decode and this would fail.
    EXPECT_NE(qln_decode_tiff(tiff.data(), tiff.size(), image), 0);
    EXPECT_TRUE(image.pixels.empty());
}

// Each sample states 30 x 20 in its own units. The EMF frame is in hundredths of a millimetre, and
// 7.94 mm at 96 pixels per inch is 30; the WMF has 1440 units to the inch, so 450 gives 30 and 300
// gives 20.
TEST(PictureSizes, DamagedHeadersGiveAResultNotACrash)
{
    std::string folder = picture_test_folder("sizes");
    struct row {
        int kind;
        bytes data;
    } rows[] = {
        {QLN_KIND_JPEG, sample_jpeg(30, 20)}, {QLN_KIND_PNG, sample_png(30, 20)},     {QLN_KIND_GIF, sample_gif(30, 20)},
        {QLN_KIND_BMP, sample_bmp(30, 20)},   {QLN_KIND_TIFF, sample_tiff(folder, 30, 20)},
        {QLN_KIND_TIFF, sample_tiff(folder, 30, 20, true)},
        {QLN_KIND_EMF, sample_emf(794, 529)}, {QLN_KIND_WMF, sample_wmf(450, 300, 1440)},
    };
    for (const row& r : rows) {
        int width = 0, height = 0;
        ASSERT_EQ(qln_picture_size(r.kind, r.data.data(), r.data.size(), width, height), 0) << r.kind;
        EXPECT_EQ(width, 30) << r.kind;
        EXPECT_EQ(height, 20) << r.kind;
        // Only the length passed is shortened. Cuts before the size fields must be refused, and
        // later ones may succeed, but then with the right size.
        for (size_t cut = 0; cut < std::min<size_t>(r.data.size(), 64); ++cut) {
            int rc = qln_picture_size(r.kind, r.data.data(), cut, width, height);
            EXPECT_TRUE(rc == RTN_READ || rc == RTN_ERROR || (rc == 0 && width == 30 && height == 20))
                << r.kind << " cut at " << cut << ": " << rc;
        }
    }
    // Only a placeable metafile states its size.
    bytes plain_wmf = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int width = 0, height = 0;
    // These 18 bytes are a bare metafile header without the placeable one in front, so the answer
    // is an error instead of a made-up size.
    EXPECT_EQ(qln_picture_size(QLN_KIND_WMF, plain_wmf.data(), plain_wmf.size(), width, height), RTN_ERROR);
}

}  // namespace
