// docProps/thumbnail.*: the BOOK.THUMBNAIL file, copied when the book is saved.
#include "pictures/file_kinds.h"
#include "workbook/book_text.h"
#include "workbook/package_writer.h"

#include <cstdio>
#include <memory>
#include <vector>

// Copies the book's thumbnail picture into the package block by block, under a part name chosen
// from its kind. bkt_thumbnail_part gives an empty name when the book has no picture, and
// bkt_write_thumbnail then returns 0 without opening a part.
std::string bkt_thumbnail_part(const bkt_package& package)
{
    const bkt_model& model = *package.book->model;
    if (model.thumbnail.empty()) {
        return "";
    }
    // A metafile keeps its own name: under .jpeg it would be announced as a JPEG.
    return model.thumbnail_kind == QLN_KIND_WMF ? "docProps/thumbnail.wmf" : "docProps/thumbnail.jpeg";
}

int bkt_write_thumbnail(bkt_package& package)
{
    std::string name = bkt_thumbnail_part(package);
    if (name.empty()) {
        return 0;
    }
    XLS_BOOK* book = package.book;
    const std::string& path = book->model->thumbnail;
    // Opened before the part, so a picture that cannot be read fails before anything is begun in
    // the package.
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (in == nullptr) {
        return bkt_fail(book, -101, 3102, {path});
    }
    bkt_part part;
    int rc = bkt_part_open(package, name, part);
    if (rc != 0) {
        return rc;
    }
    std::vector<char> block(1 << 16);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), in.get())) > 0) {
        bkt_part_write(part, std::string_view(block.data(), n));
    }
    // fread returns 0 both at the end and on an error, so ferror has to tell them apart. The part
    // is closed in either case.
    bool failed = std::ferror(in.get()) != 0;
    rc = bkt_part_close(part);
    if (rc == 0 && failed) {
        rc = bkt_fail(book, -102, 3120, {path});
    }
    if (rc == 0) {
        package.parts.push_back(name);
    }
    return rc;
}
