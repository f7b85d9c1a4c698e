// BOKS_read_file: a text file of property strings, applied line by line.
#include "core/codes.h"
#include "workbook/book_guard.h"
#include "workbook/book_text.h"
#include "workbook/property_table.h"
#include "workbook/property_tokens.h"

#include <cstdio>
#include <memory>

namespace {

// Lets unique_ptr close the file on every return path; it is not called for the null pointer of a
// failed fopen.
struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};

int file_charset(const std::string& word, int fallback)
{
    static const char* const sjis[] = {"SJIS", "ShiftJIS", "Shift-JIS", "Shift JIS"};
    for (const char* w : sjis) {
        if (bkt_same_word(w, word)) {
            return CS_SJIS;
        }
    }
    if (bkt_same_word("EUC", word)) {
        return CS_EUC;
    }
    if (bkt_same_word("UTF8", word) || bkt_same_word("UTF-8", word)) {
        return CS_UTF8;
    }
    // An unknown word changes nothing: the charset chosen so far stays.
    return fallback;
}

}  // namespace

// Takes the path and charset from the option string, then passes the file's lines in UTF-8 to
// bkt_put_values_utf8. The first failing line ends the run; nothing here takes back the lines
// applied before it.
extern "C" int BOKS_read_file(XLS_BOOK* book, const char* option)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        int charset = book->model->charset;
        std::string text = bkt_to_utf8(charset, option != nullptr ? option : "");
        bkt_tokens tokens{text, 0};
        std::string keyword, value, path;
        int file_cs = charset;
        while ((rc = bkt_next_option(tokens, keyword, value)) == 0) {
            if (bkt_same_word("FILE", keyword) || keyword == "ファイル") {
                path = value;
            } else if (bkt_same_word("CHARSET", keyword) || keyword == "文字コード") {
                file_cs = file_charset(value, file_cs);
            } else {
                return bkt_leave(book, bkt_fail(book, -3, 2200, {keyword}));
            }
        }
        if (rc != BKT_END_OF_TEXT) {
            return bkt_leave(book, bkt_fail(book, -3, 2303, {keyword}));
        }
        std::unique_ptr<FILE, file_closer> fp(std::fopen(path.c_str(), "rb"));
        if (!fp) {
            return bkt_leave(book, bkt_fail(book, -101, 3100, {path}));
        }
        // Room for 16384 bytes, a newline and the terminating zero.
        std::vector<char> line(16384 + 2);
        bool first = true;
        while (std::fgets(line.data(), static_cast<int>(line.size()), fp.get()) != nullptr) {
            std::string content(line.data());
            // A byte order mark on the first line overrides the CHARSET item. It is cut off before
            // the test for "!", so the first line can be a comment too.
            if (first && content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                content.erase(0, 3);
                file_cs = CS_UTF8;
            }
            first = false;
            if (content.empty() || content[0] == '!') {
                continue;
            }
            rc = bkt_put_values_utf8(book, bkt_to_utf8(file_cs, content));
            if (rc != 0) {
                return bkt_leave(book, rc);
            }
        }
        // fgets returns null at the end and on a read error alike; ferror tells them apart.
        if (std::ferror(fp.get())) {
            return bkt_leave(book, bkt_fail(book, -102, 3120, {path}));
        }
        return 0;
    });
}
