// Pictures in books: drawing parts and their anchors, media parts, relationships and content
// types, picture files, backgrounds and the package thumbnail.
#include "book_fixture.h"

#include "core/console_text.h"
#include "tests/pictures/samples/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The library's numbers for the two kinds used most here. The bare numbers elsewhere belong to the
// same set: 201 BMP, 204 GIF, 205 TIFF, 206 EMF and 207 WMF.
constexpr int JPEG = 202, PNG = 203;

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The single `offset` is used both across and down. Width and height are passed as the caller
// states them and are not taken from the bytes, so a test can declare a size that differs from the
// picture's own.
int put(XLS_BOOK* b, const char* cell, int kind, const bytes& picture, int width, int height, double scale = 1.0,
        double offset = 0.0, const char* link = "")
{
    return BOKS_put_image_memory(b, cell, kind, picture.data(), static_cast<int>(picture.size()), width, height,
                                 scale, offset, offset, link);
}

std::string message(XLS_BOOK* b)
{
    return sjis_to_utf8(b->log.error_info);
}

// A file of a known type that is not a picture. The tests use it where a refusal should come from
// the kind of the contents and not from a missing or unreadable file.
bytes pdf_bytes()
{
    std::string text = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << >>\n%%EOF\n";
    return bytes(text.begin(), text.end());
}

TEST(Pictures, AnchorFollowsTheCellOffsetsAndPixelSize)
{
    std::string folder = test_folder("picture_anchor");
    bytes jpeg = sample_jpeg(110, 55);
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        ASSERT_EQ(put(b, "B5", JPEG, jpeg, 110, 55, 0.5, 2.0), 0) << message(b);
    });
    // The expected numbers are cut off, not rounded: the offset comes to about 55498.7 and is
    // written as 55498, and the width to about 524270.8, written as 524270. Rounding in the writer
    // would break this text by one unit.
    std::string drawing = zip_entry(book, "xl/drawings/drawing1.xml");
    // colOff = 2.0 x 189750 / 6.838; cx = 110 / 96 x 2.54 x 360272 x 0.5, cy likewise with 55.
    EXPECT_TRUE(has(drawing, "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>55498</xdr:colOff><xdr:row>4</xdr:row>"
                             "<xdr:rowOff>55498</xdr:rowOff></xdr:from><xdr:ext cx=\"524270\" cy=\"262135\"/>"))
        << drawing;
    // The transform holds the offset before the division by 6.838: 2.0 x 189750 = 379500. It
    // therefore differs from the anchor's 55498 although both come from the same argument.
    EXPECT_TRUE(has(drawing, "<a:off x=\"379500\" y=\"379500\"/>")) << drawing;
    // Picture numbers start at 3, and the same number serves as the shape id, in the name and in
    // the relationship id. The three have to change together.
    EXPECT_TRUE(has(drawing, "<xdr:cNvPr id=\"3\" name=\"Picture 3\"/>")) << drawing;
    EXPECT_TRUE(has(drawing, "r:embed=\"rId3\"")) << drawing;
    EXPECT_TRUE(has(zip_entry(book, "xl/drawings/_rels/drawing1.xml.rels"),
                    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/image\" Target=\"../media/image1.jpeg\"/>"));
    // The media part must be the caller's bytes unchanged, with no re-encoding.
    EXPECT_EQ(zip_entry(book, "xl/media/image1.jpeg"), std::string(jpeg.begin(), jpeg.end()));
    // The sheet points to its drawing after its printer settings.
    EXPECT_TRUE(has(zip_entry(book, "xl/worksheets/sheet1.xml"), "<drawing r:id=\"rId2\"/></worksheet>"));
    EXPECT_TRUE(has(zip_entry(book, "xl/worksheets/_rels/sheet1.xml.rels"),
                    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>"));
    // The order inside this part is checked as well: Default entries for extensions come before
    // the Overrides, and the drawing's Override comes directly before those of the worksheets.
    std::string types = zip_entry(book, "[Content_Types].xml");
    EXPECT_TRUE(has(types, "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/><Override PartName=\"/xl/theme"));
    EXPECT_TRUE(has(types, "<Override PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.drawing+xml\"/><Override PartName=\"/xl/worksheets/"));
    std::vector<std::string> entries = zip_entries(book);
    // Only the end of the entry list is compared, so parts added earlier in the package do not
    // disturb the test. The subtraction needs a package of at least five entries.
    std::vector<std::string> tail(entries.end() - 5, entries.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"xl/worksheets/_rels/sheet1.xml.rels", "xl/printerSettings/printerSettings1.bin",
                                              "xl/media/image1.jpeg", "xl/drawings/drawing1.xml",
                                              "xl/drawings/_rels/drawing1.xml.rels"}));
}

// Three counters run separately. Drawing parts count the sheets that have pictures, so the third
// sheet gets drawing2.xml; media parts count pictures over the book; ids also count links. The
// three pictures get ids 3, 4 and 6 but are image1, image2 and image3.
TEST(Pictures, EachSheetWithPicturesGetsItsDrawingAndIdsRunBookWide)
{
    std::string folder = test_folder("picture_two_sheets");
    bytes jpeg = sample_jpeg(20, 10), png = sample_png(10, 20);
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=One"), 0);
        ASSERT_EQ(put(b, "A1", JPEG, jpeg, 20, 10), 0);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Plain"), 0);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Three"), 0);
        // The ampersand in the address has to appear as `&amp;` in both relationship parts, which
        // the checks below look for.
        ASSERT_EQ(put(b, "C3", PNG, png, 10, 20, 1.0, 0.0, "https://example.com/a?b=1&c=2"), 0);
        ASSERT_EQ(put(b, "D4", JPEG, jpeg, 20, 10), 0);
    });
    EXPECT_TRUE(has(zip_entry(book, "xl/drawings/drawing1.xml"), "id=\"3\""));
    std::string second = zip_entry(book, "xl/drawings/drawing2.xml");
    // A linked picture takes two numbers: its picture's relationship and its link's.
    EXPECT_TRUE(has(second, "<xdr:cNvPr id=\"4\" name=\"Picture 4\"><a:hlinkClick r:id=\"rId5\""));
    // The picture after the linked one is 6 and not 5, because 5 went to the link.
    EXPECT_TRUE(has(second, "<xdr:cNvPr id=\"6\" name=\"Picture 6\"/>"));
    std::string rels = zip_entry(book, "xl/drawings/_rels/drawing2.xml.rels");
    EXPECT_TRUE(has(rels, "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                          "Target=\"../media/image2.png\""));
    EXPECT_TRUE(has(rels, "Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                          "hyperlink\" Target=\"https://example.com/a?b=1&amp;c=2\" TargetMode=\"External\"/>"));
    EXPECT_TRUE(has(rels, "Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                          "Target=\"../media/image3.jpeg\""));
    // The sheet without pictures must not refer to a drawing, nor use up a drawing number.
    EXPECT_FALSE(has(zip_entry(book, "xl/worksheets/sheet2.xml"), "<drawing"));
    // The linked picture's cell links too: its hyperlink comes first among the sheet's relationships.
    std::string sheet_rels = zip_entry(book, "xl/worksheets/_rels/sheet3.xml.rels");
    EXPECT_TRUE(has(sheet_rels, "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                "relationships/hyperlink\" Target=\"https://example.com/a?b=1&amp;c=2\""))
        << sheet_rels;
    // On this sheet the cell's hyperlink is rId1, so the drawing moves to rId3. On a sheet without
    // links, as in the anchor test, it is rId2.
    EXPECT_TRUE(has(sheet_rels, "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                "relationships/drawing\" Target=\"../drawings/drawing2.xml\"/>"))
        << sheet_rels;
    std::string sheet3 = zip_entry(book, "xl/worksheets/sheet3.xml");
    EXPECT_TRUE(has(sheet3, "<hyperlink ref=\"C3\" r:id=\"rId1\"")) << sheet3;
    // rId2 belongs to the element before the drawing. The sheet's ids must agree with its
    // relationships part, or a reference would lead to a part of the wrong type.
    EXPECT_TRUE(has(sheet3, "r:id=\"rId2\"/>") && has(sheet3, "<drawing r:id=\"rId3\"/>")) << sheet3;
    std::string types = zip_entry(book, "[Content_Types].xml");
    EXPECT_TRUE(has(types, "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                           "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
}

TEST(Pictures, AreStoredUnderTheKindTheirBytesShow)
{
    std::string folder = test_folder("picture_kinds");
    bytes png = sample_png(8, 8), jpeg = sample_jpeg(8, 8);
    bytes pdf = pdf_bytes();
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        ASSERT_EQ(put(b, "A1", JPEG, png, 8, 8), 0);   // declared JPEG, holds PNG
        ASSERT_EQ(put(b, "A2", 999, jpeg, 8, 8), 0);   // a kind that is no picture kind at all
        // The declared kind does not help here: the bytes decide, and they are not a picture. The
        // book stays usable, and the save below has to succeed with the two pictures put before.
        EXPECT_EQ(put(b, "A3", JPEG, pdf, 8, 8), -4);
        EXPECT_TRUE(has(message(b), "BOKS-03190")) << message(b);
    });
    std::vector<std::string> entries = zip_entries(book);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "xl/media/image1.png"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "xl/media/image2.jpeg"), entries.end());
    // The refused PDF must not leave a media part, so exactly two remain.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind("xl/media/", 0) == 0; }), 2);
    EXPECT_EQ(zip_entry(book, "xl/media/image1.png"), std::string(png.begin(), png.end()));
}

TEST(Pictures, TwoPicturesInOneCellBothStay)
{
    std::string folder = test_folder("picture_same_cell");
    // The two widths give the pictures different bytes, so the checks on image1 and image2 can
    // tell which is which and would notice if the second replaced the first.
    bytes first = sample_jpeg(10, 10), second = sample_jpeg(30, 10);
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        ASSERT_EQ(put(b, "C2", JPEG, first, 10, 10), 0);
        ASSERT_EQ(put(b, "C2", JPEG, second, 30, 10), 0);
    });
    EXPECT_EQ(zip_entry(book, "xl/media/image1.jpeg"), std::string(first.begin(), first.end()));
    EXPECT_EQ(zip_entry(book, "xl/media/image2.jpeg"), std::string(second.begin(), second.end()));
    std::string drawing = zip_entry(book, "xl/drawings/drawing1.xml");
    // Both pictures have their own anchor and id in one drawing part, although they share the cell
    // C2.
    EXPECT_TRUE(has(drawing, "r:embed=\"rId3\"") && has(drawing, "r:embed=\"rId4\"")) << drawing;
}

TEST(Pictures, BadPlacementsAreRefusedAndTheBookStaysUsable)
{
    bytes jpeg = sample_jpeg(4, 4);
    const double nan = std::nan("");
    // One call that must be refused. The rest of its arguments are valid, so the code in `code`
    // points to the single thing that is wrong.
    struct refusal {
        const char* what;
        const char* cell;
        const void* data;
        int length;
        double scale;
        double offset;
        int result;
        const char* code;
    } cases[] = {
        {"not a cell", "B", jpeg.data(), static_cast<int>(jpeg.size()), 1, 0, -3, "BOKS-02300"},
        {"no bytes", "A1", nullptr, 10, 1, 0, -4, "BOKS-03190"},
        {"negative length", "A1", jpeg.data(), -1, 1, 0, -3, "BOKS-02302"},
        {"too short to tell", "A1", jpeg.data(), 20, 1, 0, -4, "BOKS-03190"},
        {"scale not a number", "A1", jpeg.data(), static_cast<int>(jpeg.size()), nan, 0, -3, "BOKS-02302"},
        {"offset out of range", "A1", jpeg.data(), static_cast<int>(jpeg.size()), 1, 1e300, -3, "BOKS-02302"},
    };
    book_fixture b;
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    for (const refusal& c : cases) {
        // Called directly and not through `put`, which takes its pointer and length from a `bytes`
        // object and so could not pass null with a length of 10, or a length of -1.
        EXPECT_EQ(BOKS_put_image_memory(b.get(), c.cell, JPEG, c.data, c.length, 4, 4, c.scale, c.offset, c.offset, ""),
                  c.result)
            << c.what;
        EXPECT_TRUE(has(message(b.get()), c.code)) << c.what << ": " << message(b.get());
    }
    // The refusals must not leave half-made drawings behind. The valid picture put next is then
    // the only one, which shows that the same book still accepts pictures.
    EXPECT_TRUE(b->model->drawings.empty());
    EXPECT_EQ(put(b.get(), "A1", JPEG, jpeg, 4, 4), 0);
    EXPECT_EQ(b->model->drawings.size(), 1u);
}

TEST(Pictures, TemplateBooksTakeNoPictures)
{
    std::string folder = test_folder("picture_template");
    // The template has to be a finished book on disk before it can be opened, so one is saved here
    // first.
    std::string tmpl = save_book(folder, [](XLS_BOOK* b) { ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Form"), 0); });
    auto b = std::make_unique<XLS_BOOK>();
    std::string option = "CHARSET=UTF8 TEMPLATE=\"" + tmpl + "\" BOOK=\"" + folder + "/out.xlsx\"";
    ASSERT_EQ(BOKS_open_book(b.get(), option.c_str()), 0) << message(b.get());
    bytes jpeg = sample_jpeg(4, 4);
    // The refusal comes when the picture is put, not at the save, and the book can still be saved
    // afterwards.
    EXPECT_EQ(put(b.get(), "A1", JPEG, jpeg, 4, 4), -3);
    EXPECT_TRUE(has(message(b.get()), "BOKS-02200")) << message(b.get());
    EXPECT_EQ(BOKS_close_book(b.get(), "SAVE"), 0) << message(b.get());
}

TEST(Pictures, ANegativeSizeFailsTheSave)
{
    std::string folder = test_folder("picture_negative");
    auto b = std::make_unique<XLS_BOOK>();
    std::string option = "CHARSET=UTF8 BOOK=\"" + folder + "/book.xlsx\"";
    ASSERT_EQ(BOKS_open_book(b.get(), option.c_str()), 0);
    ASSERT_EQ(BOKS_open_sheet(b.get(), nullptr), 0);
    bytes jpeg = sample_jpeg(4, 4);
    // The negative width is accepted at this point. The size is checked only while the book is
    // being written, so the error appears at the close.
    ASSERT_EQ(put(b.get(), "A1", JPEG, jpeg, -10, 4), 0);
    EXPECT_EQ(BOKS_close_book(b.get(), "SAVE"), -1);
    EXPECT_TRUE(has(message(b.get()), "width=-10 height=4")) << message(b.get());
    // A failed save must not leave an incomplete book at the target path.
    EXPECT_FALSE(std::filesystem::exists(folder + "/book.xlsx"));
}

TEST(Pictures, FilesAreRecognisedAndSized)
{
    std::string folder = test_folder("picture_files");
    // The names matter as well as the bytes, since both are taken into account: a.PNG shows that
    // the case of the extension makes no difference, and the TIFF pair covers both byte orders.
    struct file_case {
        const char* name;
        bytes data;
        int kind;
        int width;
        int height;
    } cases[] = {
        {"a.jpg", sample_jpeg(33, 17), 202, 33, 17},
        {"a.PNG", sample_png(12, 34), 203, 12, 34},
        {"a.gif", sample_gif(40, 9), 204, 40, 9},
        {"a.bmp", sample_bmp(7, 5, 24, true), 201, 7, 5},
        {"le.tif", sample_tiff(folder, 21, 13), 205, 21, 13},
        {"be.tiff", sample_tiff(folder, 13, 21, true), 205, 13, 21},
        // Vector pictures at 96 pixels an inch: a 5080 x 2540 frame is 2 x 1 inches.
        {"a.emf", sample_emf(5080, 2540), 206, 192, 96},
        {"a.wmf", sample_wmf(2880, 1440, 1440), 207, 192, 96},
    };
    book_fixture b;
    for (const file_case& c : cases) {
        std::string path = folder + "/" + c.name;
        write_bytes(path, c.data);
        // Set to zero for each file, so a result left from the file before cannot pass as this
        // one's.
        int kind = 0, width = 0, height = 0;
        EXPECT_EQ(BOKS_get_image_info(b.get(), path.c_str(), &kind, &width, &height), 0) << c.name << message(b.get());
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    // A file that must not be recognised. Empty `data` means that no file is written, which is how
    // missing.png comes to be missing.
    struct failure {
        const char* name;
        bytes data;
        int result;
        const char* code;
    } failures[] = {
        {"missing.png", {}, -101, "BOKS-03101"},
        {"png_bytes.jpg", sample_png(4, 4), -101, "BOKS-03101"},  // the name says one kind, the bytes another
        {"paper.pdf", pdf_bytes(), -4, "BOKS-00900"},
        {"cut.jpg", bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xDB,
                          0, 67, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         -101, "BOKS-03101"},
    };
    for (const failure& f : failures) {
        std::string path = folder + "/" + f.name;
        if (!f.data.empty()) {
            write_bytes(path, f.data);
        }
        // The sizes start at 5 so that the check below has something to detect: on failure the
        // call must set the width to 0 and not leave the caller's value standing.
        int kind = 0, width = 5, height = 5;
        // The codes separate two situations: -101 for a picture file that cannot be read as its
        // name promises, a missing one included, and -4 for a file of a kind that is not a
        // picture.
        EXPECT_EQ(BOKS_get_image_info(b.get(), path.c_str(), &kind, &width, &height), f.result) << f.name;
        EXPECT_TRUE(has(message(b.get()), f.code)) << f.name << ": " << message(b.get());
        EXPECT_EQ(width, 0) << f.name;
    }
}

TEST(Pictures, LoadImagePlacesAFileAtItsPixelSize)
{
    std::string folder = test_folder("picture_load");
    write_bytes(folder + "/p.png", sample_png(96, 48));
    std::string path = folder + "/p.png";
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // Only a ratio is passed here; the size in pixels comes from the file itself. The two
        // refusals after it, a bad cell name and a missing file, must not spoil the picture
        // already placed.
        ASSERT_EQ(BOKS_load_image(b, "C3", path.c_str(), 2.0), 0) << message(b);
        EXPECT_EQ(BOKS_load_image(b, "??", path.c_str(), 1.0), -3);
        EXPECT_EQ(BOKS_load_image(b, "A1", (folder + "/none.png").c_str(), 1.0), -101);
    });
    std::string drawing = zip_entry(book, "xl/drawings/drawing1.xml");
    // 96 pixels are one inch: 2.54 x 360272 EMU, twice at ratio 2.
    EXPECT_TRUE(has(drawing, "<xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row>")) << drawing;
    // One inch is about 915090.9 units. At ratio 2 the width of 96 pixels becomes 1830181 and the
    // height of 48 pixels 915090, again cut off and not rounded.
    EXPECT_TRUE(has(drawing, "<xdr:ext cx=\"1830181\" cy=\"915090\"/>")) << drawing;
    EXPECT_TRUE(has(zip_entry(book, "[Content_Types].xml"), "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
}

TEST(Pictures, SheetBackgroundIsThePictureSetLast)
{
    std::string folder = test_folder("picture_background");
    write_bytes(folder + "/first.gif", sample_gif(10, 10));
    write_bytes(folder + "/second.png", sample_png(10, 10));
    write_bytes(folder + "/doc.pdf", pdf_bytes());
    bytes jpeg = sample_jpeg(5, 5);
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        // Set before the picture is put, yet the picture still gets the lower media number,
        // because the background is numbered after the sheet's pictures.
        ASSERT_EQ(BOKS_put_values(b, ("SHEET.BACKGROUND=\"" + folder + "/first.gif\"").c_str()), 0) << message(b);
        ASSERT_EQ(put(b, "A1", JPEG, jpeg, 5, 5), 0);
        // The Japanese name is the same property, so this replaces the first background and does
        // not add a second.
        ASSERT_EQ(BOKS_put_values(b, ("シート.背景=\"" + folder + "/second.png\"").c_str()), 0) << message(b);
        // Three settings that fail, with a different return value for a file that is not a
        // picture, a missing file and a path that is too long. They come after the valid one on
        // purpose: second.png must remain the background through all of them.
        EXPECT_EQ(BOKS_put_values(b, ("SHEET.BACKGROUND=\"" + folder + "/doc.pdf\"").c_str()), 155);
        EXPECT_TRUE(has(message(b), "BOKS-03102")) << message(b);
        EXPECT_EQ(BOKS_put_values(b, ("SHEET.BACKGROUND=\"" + folder + "/none.png\"").c_str()), -101);
        EXPECT_EQ(BOKS_put_values(b, ("SHEET.BACKGROUND=\"" + folder + "/" + std::string(300, 'x') + ".png\"").c_str()), -909);
    });
    // The picture keeps image1; the background set last is image2; the first one is gone.
    std::vector<std::string> entries = zip_entries(book);
    std::vector<std::string> media;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(media),
                 [](const std::string& e) { return e.rfind("xl/media/", 0) == 0; });
    // The whole list is compared, so a leftover first.gif would show up as an extra part.
    EXPECT_EQ(media, (std::vector<std::string>{"xl/media/image1.jpeg", "xl/media/image2.png"}));
    bytes png = read_bytes(folder + "/second.png");
    EXPECT_EQ(zip_entry(book, "xl/media/image2.png"), std::string(png.begin(), png.end()));
    EXPECT_TRUE(has(zip_entry(book, "xl/worksheets/_rels/sheet1.xml.rels"),
                    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/image\" Target=\"../media/image2.png\" /><Relationship Id=\"rId3\""));
    // The elements stand in the order the worksheet schema requires, drawing before picture, and
    // not in the order of their ids.
    EXPECT_TRUE(has(zip_entry(book, "xl/worksheets/sheet1.xml"), "<drawing r:id=\"rId3\"/><picture r:id=\"rId2\" />"));
}

TEST(Pictures, BookThumbnailIsCopiedWhenSaved)
{
    std::string folder = test_folder("picture_thumbnail");
    bytes jpeg = sample_jpeg(16, 16);
    write_bytes(folder + "/t.jpg", jpeg);
    write_bytes(folder + "/t.png", sample_png(16, 16));
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        // The thumbnail part is always named thumbnail.jpeg, so a PNG is refused when the property
        // is set, even though it is a valid picture.
        EXPECT_EQ(BOKS_put_values(b, ("BOOK.THUMBNAIL=\"" + folder + "/t.png\"").c_str()), -4);
        EXPECT_TRUE(has(message(b), "BOKS-03190")) << message(b);
        EXPECT_EQ(BOKS_put_values(b, ("BOOK.THUMBNAIL=\"" + folder + "/none.jpg\"").c_str()), -101);
        EXPECT_TRUE(has(message(b), "BOKS-03102")) << message(b);
        EXPECT_EQ(BOKS_put_values(b, ("BOOK.THUMBNAIL=\"" + std::string(300, 'x') + ".jpg\"").c_str()), -909);
        EXPECT_TRUE(has(message(b), "BOKS-00005")) << message(b);
        // The valid thumbnail comes last, after three refusals. BOOK.FINAL adds the custom
        // properties part, so the check of the relationships below covers both entries side by
        // side.
        ASSERT_EQ(BOKS_put_values(b, ("ブック.サムネイル=\"" + folder + "/t.jpg\" BOOK.FINAL=TRUE").c_str()), 0);
    });
    EXPECT_EQ(zip_entry(book, "docProps/thumbnail.jpeg"), std::string(jpeg.begin(), jpeg.end()));
    // The thumbnail is added after the other parts, which makes it the last entry of the package.
    EXPECT_EQ(zip_entries(book).back(), "docProps/thumbnail.jpeg");
    std::string rels = zip_entry(book, "_rels/.rels");
    // rId5 is written before rId4. The ids are fixed by purpose and not by position, so the text
    // has to be compared in this order.
    EXPECT_TRUE(has(rels, "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/custom-properties\" Target=\"docProps/custom.xml\"/><Relationship Id=\"rId4\" "
                          "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\" "
                          "Target=\"docProps/thumbnail.jpeg\"/>"))
        << rels;
    EXPECT_TRUE(has(zip_entry(book, "[Content_Types].xml"), "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"));
}

TEST(Pictures, ReversedSheetsKeepTheirPictures)
{
    std::string folder = test_folder("picture_reversed");
    bytes jpeg = sample_jpeg(6, 6);
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=First"), 0);
        ASSERT_EQ(put(b, "E5", JPEG, jpeg, 6, 6), 0);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Second"), 0);
        // The order is set while Second is the current sheet, but it applies to the whole book,
        // First included.
        ASSERT_EQ(BOKS_put_values(b, "SHEET.ORDER=DESC"), 0);
    });
    // Written in reverse, the first sheet is sheet2.xml and its drawing goes with it.
    EXPECT_TRUE(has(zip_entry(book, "xl/workbook.xml"), "<sheet name=\"First\" sheetId=\"2\""));
    EXPECT_TRUE(has(zip_entry(book, "xl/worksheets/sheet2.xml"), "<drawing r:id=\"rId2\"/>"));
    // Sheet1.xml is now Second, which has no picture. A drawing reference here would mean that the
    // pictures stayed with the position and not with their sheet.
    EXPECT_FALSE(has(zip_entry(book, "xl/worksheets/sheet1.xml"), "<drawing"));
    // The drawing keeps number 1 although its sheet became number 2. Column 4 is E, which
    // identifies it as the picture put at E5.
    EXPECT_TRUE(has(zip_entry(book, "xl/drawings/drawing1.xml"), "<xdr:col>4</xdr:col>"));
}

TEST(Pictures, PicturesSpilledToDiskComeBack)
{
    std::string folder = test_folder("picture_spill");
    std::vector<bytes> pictures;
    for (int i = 1; i <= 12; ++i) {
        // Widths from 41 to 52 make each picture's bytes different, so a spilled picture that came
        // back under the wrong number would be noticed. The size declared below stays at 40 x 30,
        // since only the bytes are compared.
        pictures.push_back(sample_jpeg(40 + i, 30));
    }
    // The low threshold of 2048 forces the book's data out to files in the test folder, where the
    // last check can look for remains.
    std::string option = "TEMP_WORKBOOK_PATH=\"" + folder + "\" ON_DISK_THRESHOLD=2048";
    std::string book = save_book(
        folder,
        [&](XLS_BOOK* b) {
            ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
            for (size_t i = 0; i < pictures.size(); ++i) {
                std::string cell = "A" + std::to_string(i + 1);
                ASSERT_EQ(put(b, cell.c_str(), JPEG, pictures[i], 40, 30), 0) << message(b);
            }
        },
        option.c_str());
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::string name = "xl/media/image" + std::to_string(i + 1) + ".jpeg";
        EXPECT_EQ(zip_entry(book, name), std::string(pictures[i].begin(), pictures[i].end())) << name;
    }
    // The working data on disk must be gone once the book has been saved.
    EXPECT_FALSE(std::filesystem::exists(folder + "/book"));
}

TEST(Pictures, MorePicturesThanThePartsStoreHoldsFilesAreSaved)
{
    std::string folder = test_folder("picture_many");
    bytes first = sample_jpeg(4, 4), other = sample_jpeg(5, 4);
    // The number is the point of the test, so lowering it for speed would leave the case in the
    // test's name uncovered.
    const int count = 10001;
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, nullptr), 0);
        for (int i = 1; i <= count; ++i) {
            // Only the last picture differs. If the store dropped it or mixed it up with an
            // earlier one, image10001 would hold the bytes of `first` and the final check would
            // fail.
            const bytes& picture = i == count ? other : first;
            ASSERT_EQ(put(b, ("A" + std::to_string(i)).c_str(), JPEG, picture, 4, 4), 0) << i;
        }
    });
    std::vector<std::string> entries = zip_entries(book);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind("xl/media/", 0) == 0; }),
              count);
    EXPECT_EQ(zip_entry(book, "xl/media/image1.jpeg"), std::string(first.begin(), first.end()));
    EXPECT_EQ(zip_entry(book, "xl/media/image" + std::to_string(count) + ".jpeg"), std::string(other.begin(), other.end()));
}

TEST(Readers, PicturesAndBackgroundsOpen)
{
    std::string folder = test_folder("pictures");
    write_bytes(folder + "/bg.jpg", sample_jpeg(64, 64));
    std::string book = save_book(folder, [&](XLS_BOOK* b) {
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Pictures"), 0);
        ASSERT_EQ(BOKS_put_values(b, "A1=picture B2=png C3=gif D4=bmp E5=tiff F6=link"), 0);
        // Made inside the lambda, as they are needed only until they have been put. The JPEG is
        // used twice, at A1 scaled with an offset and at F6 with a link.
        bytes jpeg = sample_jpeg(40, 30), png = sample_png(30, 40, true), gif = sample_gif(25, 25, true),
              bmp = sample_bmp(20, 10), tiff = sample_tiff(folder, 16, 16);
        ASSERT_EQ(put(b, "A1", JPEG, jpeg, 40, 30, 0.5, 2.0), 0);
        ASSERT_EQ(put(b, "B2", PNG, png, 30, 40), 0);
        ASSERT_EQ(put(b, "C3", 204, gif, 25, 25), 0);
        ASSERT_EQ(put(b, "D4", 201, bmp, 20, 10), 0);
        ASSERT_EQ(put(b, "E5", 205, tiff, 16, 16), 0);
        ASSERT_EQ(put(b, "F6", JPEG, jpeg, 40, 30, 1.0, 0.0, "https://example.com/"), 0);
        ASSERT_EQ(BOKS_open_sheet(b, "SHEET_NAME=Background"), 0);
        ASSERT_EQ(BOKS_put_values(b, ("A1=behind SHEET.BACKGROUND=\"" + folder + "/bg.jpg\"").c_str()), 0);
        // A table and a link too: the sheet's relationships hold every kind at once.
        ASSERT_EQ(BOKS_put_values(b, "H1=name I1=value H2=a I2=1 H3=b I3=2 H1:I3.TABLE=TRUE"), 0);
        // A1 now carries a link on a sheet that also has a background, a table and, from the next
        // line, a picture, so the relationship ids of all of these have to agree with the
        // references in the sheet.
        ASSERT_EQ(BOKS_external_hyperlink(b, "A1", "https://example.com/behind"), 0);
        ASSERT_EQ(put(b, "B3", PNG, png, 30, 40), 0);
    });
    // The earlier tests compare exact text in the parts; this one hands the finished book to other
    // programs, which shows whether the parts work together.
    check_in_readers("pictures", book, folder);
}

}  // namespace
