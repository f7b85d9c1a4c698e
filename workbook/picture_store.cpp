/*
 * Appends picture bytes to one memory file, recording each picture's offset and length, and later
 * hands them out in blocks through a reader that only moves forward. The model holds the append
 * handle and the running byte count, which supplies the next offset. Opening the reader closes the
 * append handle, and pictures must then be copied in rising offset order. Loading a picture from a
 * file on disk is separate and only fills a vector.
 */
#include "workbook/picture_store.h"

#include "memfile/memfile.h"
#include "workbook/book_text.h"
#include "workbook/row_spill.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace {

constexpr char PICTURE_FILE[] = "pictures.bin";

// Does its work for the first picture only; later calls find the handle open and return at once.
int open_for_appending(XLS_BOOK* book)
{
    bkt_model& model = *book->model;
    if (model.picture_file != nullptr) {
        return 0;
    }
    if (model.pictures == nullptr && mfile_create(&model.pictures, 10) != 0) {
        return bkt_fail(book, -2, 2);
    }
    model.picture_file = mopen(model.pictures, PICTURE_FILE, "wb");
    if (model.picture_file == nullptr) {
        return mlast_error() == MFILE_NOMEMORY ? bkt_fail(book, -2, 2) : bkt_fail(book, -101, 3103, {PICTURE_FILE});
    }
    model.picture_bytes = 0;
    if (book->on_disk_threshold > 0) {
        std::string folder;
        if (bkt_temp_folder(book, folder) != 0) {
            return -101;
        }
        std::string path = folder + "/" + PICTURE_FILE + ".tmp";
        if (mdisk(model.picture_file, path.c_str(), MDISK_ATTACH, book->on_disk_threshold) != 0) {
            return bkt_fail(book, -101, 3103, {path});
        }
    }
    return 0;
}

}  // namespace

int bkt_keep_picture(XLS_BOOK* book, const unsigned char* bytes, size_t length, bkt_picture& picture)
{
    int rc = open_for_appending(book);
    if (rc != 0) {
        return rc;
    }
    bkt_model& model = *book->model;
    // An empty picture is allowed: nothing is written, and it shares its offset with the next one.
    // Pictures of 100 and 50 bytes get offsets 0 and 100 and leave the count at 150.
    if (length > 0 && mwrite(bytes, 1, length, model.picture_file) != length) {
        // Read before msize is called, so that the cause of the failed write is what gets
        // reported.
        bool memory = mlast_error() == MFILE_NOMEMORY;
        // A write cut short still moved the end: later pictures start where it is.
        model.picture_bytes = msize(model.pictures, PICTURE_FILE);
        return memory ? bkt_fail(book, -2, 2) : bkt_fail(book, -103, 3122, {PICTURE_FILE});
    }
    picture.offset = model.picture_bytes;
    picture.length = static_cast<int64_t>(length);
    model.picture_bytes += static_cast<int64_t>(length);
    return 0;
}

// The reader owns its handle, so it has to be passed by reference: a copy would close the same
// file twice.
bkt_picture_reader::~bkt_picture_reader()
{
    if (in != nullptr) {
        mclose(in);
    }
}

int bkt_open_pictures(XLS_BOOK* book, bkt_picture_reader& reader)
{
    bkt_model& model = *book->model;
    // Appending ends here; the handle is closed before the same file is opened for reading.
    if (model.picture_file != nullptr) {
        mclose(model.picture_file);
        model.picture_file = nullptr;
    }
    reader.in = mopen(model.pictures, PICTURE_FILE, "rb");
    reader.position = 0;
    return reader.in != nullptr ? 0 : bkt_fail(book, -101, 3102, {PICTURE_FILE});
}

int bkt_copy_picture(XLS_BOOK* book, bkt_picture_reader& reader, const bkt_picture& picture,
                     const std::function<bool(std::string_view)>& sink)
{
    char block[1 << 15];
    // True only for a full read. The position moves by what really arrived, so it stays right
    // after a short one.
    auto read = [&](size_t want) {
        size_t got = mread(block, 1, want, reader.in);
        reader.position += static_cast<int64_t>(got);
        return got == want;
    };
    // A background set again left the bytes of the one it replaced behind.
    while (reader.position < picture.offset) {
        if (!read(static_cast<size_t>(std::min<int64_t>(sizeof block, picture.offset - reader.position)))) {
            return bkt_fail(book, -102, 3120, {PICTURE_FILE});
        }
    }
    for (int64_t left = picture.length; left > 0;) {
        size_t want = static_cast<size_t>(std::min<int64_t>(sizeof block, left));
        // Catches a picture that lies behind the reader. At position 150, one with offset 100 and
        // length 50 would need position 100, so it fails instead of delivering wrong bytes.
        if (reader.position != picture.offset + picture.length - left || !read(want)) {
            return bkt_fail(book, -102, 3120, {PICTURE_FILE});
        }
        if (!sink(std::string_view(block, want))) {
            return 153;
        }
        left -= static_cast<int64_t>(want);
    }
    return 0;
}

int bkt_read_picture_file(XLS_BOOK* book, const std::string& path, std::vector<unsigned char>& bytes)
{
    // Closes the file on every way out, including when the vector runs out of memory.
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (in == nullptr) {
        return bkt_fail(book, -101, 3102, {path});
    }
    try {
        bytes.clear();
        unsigned char block[1 << 15];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
            bytes.insert(bytes.end(), block, block + n);
        }
    } catch (const std::bad_alloc&) {
        return bkt_fail(book, 254, 2);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. After
    // an error the vector still holds what was read.
    return std::ferror(in.get()) != 0 ? bkt_fail(book, 154, 3120, {path}) : 0;
}
