// The bytes of a book's pictures: one memory file they are appended to, read back in the
// same order when the book is saved.
#pragma once

#include "workbook/book_model.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends a picture's bytes and notes where they lie: 0, or -2 / -101 / -103 with the message.
int bkt_keep_picture(XLS_BOOK* book, const unsigned char* bytes, size_t length, bkt_picture& picture);

// Reads the pictures back in the order they were kept.
struct bkt_picture_reader {
    MFILE* in = nullptr;
    int64_t position = 0;
    ~bkt_picture_reader();
};
int bkt_open_pictures(XLS_BOOK* book, bkt_picture_reader& reader);
// Hands one picture's bytes to `sink` in blocks: 0; -102 with the message; 153 when the sink
// fails.
int bkt_copy_picture(XLS_BOOK* book, bkt_picture_reader& reader, const bkt_picture& picture,
                     const std::function<bool(std::string_view)>& sink);

// A picture file's bytes: 0; -101 with BOKS-03102 when it cannot be opened; 154 short read; 254.
int bkt_read_picture_file(XLS_BOOK* book, const std::string& path, std::vector<unsigned char>& bytes);
