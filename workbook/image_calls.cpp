// The picture calls of the API and the picture properties (SHEET.BACKGROUND, BOOK.THUMBNAIL).
#include "pictures/file_kinds.h"
#include "pictures/picture_size.h"
#include "workbook/book_guard.h"
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/debug_log.h"
#include "workbook/hyperlinks.h"
#include "workbook/picture_store.h"
#include "workbook/property_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Scales, offsets and rotations beyond these are typing errors, and would overflow the
// whole numbers they become in the drawing.
constexpr double MAX_SCALE = 1e6;
constexpr double MAX_OFFSET = 1e6;
constexpr double MAX_ROTATION = 1e6;

// The disk-file mode of the kind recogniser: signature and extension.
constexpr int KIND_OF_FILE = 1;

bool within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

struct placement {
    std::string cell;       // UTF-8
    int width = 0;
    int height = 0;
    double scale_x = 1;
    double scale_y = 1;
    double offset_x = 0;
    double offset_y = 0;
    double rotation = 0;
    std::string link;       // UTF-8
};

// Room for one more object before its bytes are kept, so that adding it cannot fail after.
void make_room(std::vector<bkt_drawing>& drawings)
{
    if (drawings.size() == drawings.capacity()) {
        drawings.reserve(std::max<size_t>(16, drawings.capacity() * 2));
    }
}

std::string number_text(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Adds a picture of the current sheet. The kind the bytes show decides how it is stored: a
// declared kind that differs would name a part that readers cannot open.
int put_picture(XLS_BOOK* book, const placement& at, const unsigned char* bytes, size_t length)
{
    bkt_model& model = *book->model;
    if (book->template_mode == XLS_FLAG_ON) {
        return bkt_fail(book, -3, 2200, {"IMAGE"});  // a template's package is rewritten, not drawn on
    }
    if (book->sheet_index < 0 || book->sheet_index >= static_cast<int>(model.sheets.size())) {
        return bkt_fail(book, -3, 2320, {at.cell});
    }
    int row, column;
    if (bkt_parse_cell(at.cell, row, column) != 0 || row < 0 || column < 0) {
        return bkt_fail(book, -3, 2300, {at.cell});
    }
    for (double v : {at.scale_x, at.scale_y}) {
        if (!within(v, MAX_SCALE)) {
            return bkt_fail(book, -3, 2302, {number_text(v)});
        }
    }
    for (double v : {at.offset_x, at.offset_y}) {
        if (!within(v, MAX_OFFSET)) {
            return bkt_fail(book, -3, 2302, {number_text(v)});
        }
    }
    if (!within(at.rotation, MAX_ROTATION)) {
        return bkt_fail(book, -3, 2302, {number_text(at.rotation)});
    }
    int kind = bytes != nullptr ? qln_bytes_kind(bytes, length) : -1;
    if (!qln_is_picture_kind(kind)) {
        return bkt_fail(book, -4, 3190, {at.cell});
    }
    bkt_drawing drawing;
    drawing.kind = BKT_DRAW_PICTURE;
    drawing.sheet = book->sheet_index;
    drawing.row = row;
    drawing.column = column;
    drawing.offset_x = at.offset_x;
    drawing.offset_y = at.offset_y;
    drawing.link = at.link;
    bkt_picture& picture = drawing.picture;
    picture.kind = kind;
    picture.width = at.width;
    picture.height = at.height;
    picture.scale_x = at.scale_x;
    picture.scale_y = at.scale_y;
    picture.rotation = at.rotation;
    make_room(model.drawings);
    int rc = bkt_keep_picture(book, bytes, length, picture);
    if (rc != 0) {
        return rc;
    }
    model.drawings.push_back(std::move(drawing));
    if (at.link.empty()) {
        return 0;
    }
    // The cell under a linked picture links to the same place.
    bkt_link link;
    link.kind = LINK_EXTERNAL;
    link.target = at.link;
    return bkt_add_hyperlink(book, book->sheet_index, row, column, std::move(link));
}

// Recognises a picture file by signature and extension and reads its bytes and pixel size.
int read_image_file(XLS_BOOK* book, const std::string& path, int& kind, int& width, int& height,
                    std::vector<unsigned char>& bytes)
{
    kind = -1;
    width = height = 0;
    int found = -1;
    int rc = qln_file_kind(KIND_OF_FILE, nullptr, path.c_str(), path, &found);
    if (rc != 0 || found == -1) {
        return bkt_fail(book, -101, 3101, {path});
    }
    if (!qln_is_picture_kind(found)) {
        return bkt_fail(book, -4, 900, {path});
    }
    rc = bkt_read_picture_file(book, path, bytes);
    if (rc != 0) {
        return rc;
    }
    if (qln_picture_size(found, bytes.data(), bytes.size(), width, height) != 0) {
        return bkt_fail(book, -101, 3101, {path});
    }
    kind = found;
    return 0;
}

// The kind of a picture file named by a property: 0, or BOKS-00005 for a long path and
// BOKS-03102 when it cannot be opened.
int property_file_kind(XLS_BOOK* book, const std::string& path, int& kind)
{
    if (path.size() > XLS_PATH_LEN) {
        return bkt_fail(book, -9, 5);
    }
    if (qln_file_kind(KIND_OF_FILE, nullptr, path.c_str(), path, &kind) == -101) {
        return bkt_fail(book, -101, 3102, {path});
    }
    return 0;
}

template <typename Body>
int api_call(XLS_BOOK* book, const char* name, Body body)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        bkt_debug_line(book, (std::string(name) + " ENTRY").c_str());
        rc = body();
        bkt_debug_line(book, (std::string(name) + " EXIT").c_str());
        return bkt_leave(book, rc);
    });
}

}  // namespace

extern "C" int BOKS_put_image_memory(XLS_BOOK* book, const char* cell, int kind, const void* bytes, int length,
                                     int width, int height, double scale, double offset_x, double offset_y,
                                     const char* link)
{
    return BOKS_put_image_memory2(book, cell, kind, bytes, length, width, height, scale, scale, offset_x, offset_y,
                                  nullptr, link);
}

extern "C" int BOKS_put_image_memory2(XLS_BOOK* book, const char* cell, int, const void* bytes, int length,
                                      int width, int height, double scale_x, double scale_y, double offset_x,
                                      double offset_y, const XLS_IMAGE_EXTRA* extra, const char* link)
{
    return api_call(book, "BOKS_put_image_memory2()", [&]() -> int {
        int charset = book->model->charset;
        if (length < 0) {
            return bkt_fail(book, -3, 2302, {std::to_string(length)});
        }
        placement at{.cell = bkt_to_utf8(charset, cell != nullptr ? cell : ""),
                     .width = width,
                     .height = height,
                     .scale_x = scale_x,
                     .scale_y = scale_y,
                     .offset_x = offset_x,
                     .offset_y = offset_y,
                     .rotation = extra != nullptr ? extra->rotation : 0,
                     .link = bkt_to_utf8(charset, link != nullptr ? link : "")};
        return put_picture(book, at, static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
    });
}

extern "C" int BOKS_load_image(XLS_BOOK* book, const char* cell, const char* path, double ratio)
{
    return api_call(book, "BOKS_load_image()", [&]() -> int {
        int charset = book->model->charset;
        placement at;
        at.cell = bkt_to_utf8(charset, cell != nullptr ? cell : "");
        int row, column;
        if (bkt_parse_cell(at.cell, row, column) != 0) {
            return bkt_fail(book, -3, 2300, {at.cell});
        }
        std::string file = bkt_to_utf8(charset, path != nullptr ? path : "");
        int kind;
        std::vector<unsigned char> bytes;
        int rc = read_image_file(book, file, kind, at.width, at.height, bytes);
        if (rc != 0) {
            return rc;
        }
        at.scale_x = at.scale_y = ratio;
        return put_picture(book, at, bytes.data(), bytes.size());
    });
}

extern "C" int BOKS_get_image_info(XLS_BOOK* book, const char* path, int* kind, int* width, int* height)
{
    return api_call(book, "BOKS_get_image_info()", [&]() -> int {
        if (kind == nullptr || width == nullptr || height == nullptr) {
            return bkt_fail(book, -3, 2302, {"NULL"});
        }
        std::string file = bkt_to_utf8(book->model->charset, path != nullptr ? path : "");
        std::vector<unsigned char> bytes;
        return read_image_file(book, file, *kind, *width, *height, bytes);
    });
}

int bkt_apply_background(bkt_item& item)
{
    XLS_BOOK* book = item.book;
    bkt_model& model = *book->model;
    if (item.sheet < 0 || item.sheet >= static_cast<int>(model.sheets.size())) {
        return bkt_fail(book, -3, 2320, {item.keyword});
    }
    const std::string& path = item.value;
    int kind = -1;
    int rc = property_file_kind(book, path, kind);
    if (rc != 0) {
        return rc;
    }
    if (kind != QLN_KIND_JPEG && kind != QLN_KIND_PNG && kind != QLN_KIND_GIF && kind != QLN_KIND_TIFF) {
        return bkt_fail(book, 155, 3102, {path});
    }
    std::vector<unsigned char> bytes;
    rc = bkt_read_picture_file(book, path, bytes);
    if (rc != 0) {
        return rc;
    }
    bkt_drawing drawing;
    drawing.kind = BKT_DRAW_BACKGROUND;
    drawing.sheet = item.sheet;
    drawing.picture.kind = kind;
    make_room(model.drawings);
    rc = bkt_keep_picture(book, bytes.data(), bytes.size(), drawing.picture);
    if (rc != 0) {
        return rc;
    }
    // A sheet has one background: the one set last. Its bytes come after those of the one it
    // replaces, so it goes to the end of the list to keep the bytes in list order.
    std::erase_if(model.drawings, [&](const bkt_drawing& d) { return d.kind == BKT_DRAW_BACKGROUND && d.sheet == item.sheet; });
    model.drawings.push_back(std::move(drawing));
    return 0;
}

int bkt_apply_thumbnail(bkt_item& item)
{
    XLS_BOOK* book = item.book;
    const std::string& path = item.value;
    int kind = -1;
    int rc = property_file_kind(book, path, kind);
    if (rc != 0) {
        return rc;
    }
    if (kind != QLN_KIND_JPEG && kind != QLN_KIND_WMF) {
        return bkt_fail(book, -4, 3190, {path});
    }
    book->model->thumbnail = path;
    book->model->thumbnail_kind = kind;
    return 0;
}
