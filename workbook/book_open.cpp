// Opening, closing and releasing a book.
#include "core/codes.h"
#include "memfile/memfile.h"
#include "workbook/book_guard.h"
#include "workbook/book_model.h"
#include "workbook/book_text.h"
#include "workbook/debug_log.h"
#include "workbook/package_writer.h"
#include "workbook/property_table.h"
#include "workbook/property_tokens.h"
#include "workbook/row_spill.h"
#include "workbook/style_records.h"
#include "workbook/template_package.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// The work record: the caller's character set and streams.
struct bkt_work {
    int charset = CS_SJIS;
    FILE* out = stdout;
    FILE* err = stderr;
};

// The cut counts bytes and leaves room for the terminator, so the field ends up a closed C string
// however long the text is. A field of 8 takes at most 7 bytes. `size` must not be 0, or `size -
// 1` would wrap around.
void copy_text(char* field, size_t size, std::string_view text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The output path: ".xlsx" appended where the name lacks it, relative names joined to
// the current directory.
int resolve_book_path(XLS_BOOK* book, std::string name)
{
    // Endings are compared with regard to case. Without ".xls", a name under 6 bytes gets the
    // extension whatever it holds, and a longer one only when it has no dot and no backslash:
    // "a.csv" becomes "a.csv.xlsx", "report" becomes "report.xlsx" and "report.csv" stays.
    if (!ends_with(name, ".xls")) {
        bool short_name = name.size() < 6;
        bool plain = !ends_with(name, ".xlsx") && !ends_with(name, ".xlsm") &&
                     name.find('.') == std::string::npos && name.find('\\') == std::string::npos;
        if (short_name || plain) {
            name += ".xlsx";
        }
    }
    // An empty name has become ".xlsx" by now, so there is a first character to test. A colon in
    // second place marks a drive letter and counts as absolute.
    bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    if (!absolute) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            return bkt_fail(book, -3, 5);
        }
        name = std::string(cwd) + "/" + name;
    }
    // Tested once the extension and the current directory are in, because only then is the final
    // length known. copy_text would shorten a path too long for its field without reporting it.
    if (name.size() > XLS_PATH_LEN) {
        return bkt_fail(book, -3, 5);
    }
    copy_text(book->path, sizeof book->path, name);
    return 0;
}

// Only checks the word and stores nothing. A known word that does not fit an open gets message
// 903, an unknown one gets 2200 with the word itself.
int book_mode(XLS_BOOK* book, const std::string& value)
{
    static const char* const refused[] = {"READ", "読込", "読み込み", "UPDATE", "更新", "LOAD", "ロード",
                                          "UNLOAD", "アンロード", "UNLOAD_NAME", "名前アンロード"};
    static const char* const accepted[] = {"CREATE", "新規", "ADD_SHEET", "シート追加", "LIST", "一覧"};
    for (const char* word : refused) {
        if (bkt_same_word(word, value)) {
            return bkt_fail(book, -3, 903);
        }
    }
    for (const char* word : accepted) {
        if (bkt_same_word(word, value)) {
            return 0;
        }
    }
    return bkt_fail(book, -3, 2200, {value});
}

bool is_on(const std::string& value) { return bkt_same_word("Y", value) || bkt_same_word("TRUE", value); }

bool any_of(const std::string& keyword, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (bkt_same_word(word, keyword)) {
            return true;
        }
    }
    return false;
}

// The file name and the template path are only noted here. read_book_options acts on them after
// the last option, so their order in the text does not matter, and a later name or path replaces
// an earlier one.
int book_option(XLS_BOOK* book, const std::string& keyword, const std::string& value, std::string& name,
                std::string& template_path)
{
    bkt_model& model = *book->model;
    if (any_of(keyword, {"EXCEL", "BOOK", "ブック"})) {
        if (value.size() > XLS_PATH_LEN) {
            return bkt_fail(book, -3, 5);
        }
        name = value;
    } else if (any_of(keyword, {"MODE", "モード"})) {
        return book_mode(book, value);
    } else if (any_of(keyword, {"CHARSET", "キャラクタセット"})) {
        // Any value other than EUC or UTF8 selects Shift-JIS without an error. The work record
        // gets the same value, so the two stay in step.
        model.charset = bkt_same_word("EUC", value) ? CS_EUC : bkt_same_word("UTF8", value) ? CS_UTF8 : CS_SJIS;
        static_cast<bkt_work*>(book->work)->charset = model.charset;
    } else if (any_of(keyword, {"VERSION"})) {
        if (value != BOKS_VERSION) {
            return bkt_fail(book, -1, 901, {value});
        }
    } else if (any_of(keyword, {"XLS_BOOK"})) {
        // The caller passes the size of its own XLS_BOOK. A difference means the two sides
        // disagree on the layout, so the open fails and the message gives both sizes.
        if (std::atoi(value.c_str()) != XLS_BOOK_SIZE) {
            std::string sizes = "CALL側:" + std::to_string(std::atoi(value.c_str())) +
                                "byte DLL側:" + std::to_string(XLS_BOOK_SIZE) + "byte";
            return bkt_fail(book, -1, 902, {sizes});
        }
    } else if (any_of(keyword, {"TEMPLATE", "テンプレート"})) {
        if (value.size() > XLS_PATH_LEN) {
            return bkt_fail(book, -3, 5);
        }
        book->template_mode = XLS_FLAG_ON;
        template_path = value;
    } else if (any_of(keyword, {"TEMP_WORKBOOK_PATH"})) {
        if (value.size() > XLS_PATH_LEN) {
            return bkt_fail(book, -3, 5);
        }
        copy_text(book->temp_path, sizeof book->temp_path, value);
    } else if (any_of(keyword, {"ON_DISK_THRESHOLD"})) {
        // atoi gives 0 for text that is not a number, so such a value leaves the threshold as it
        // was, just as zero and negative ones do.
        int threshold = std::atoi(value.c_str());
        if (threshold > 0) {
            book->on_disk_threshold = threshold;
        }
    } else if (any_of(keyword, {"UNIQUE_SST"})) {
        book->unique_sst = is_on(value) ? XLS_FLAG_ON : XLS_FLAG_OFF;
    } else if (any_of(keyword, {"DEBUG"})) {
        book->debug = is_on(value) ? XLS_FLAG_ON : XLS_FLAG_OFF;
    } else if (!any_of(keyword, {"LIST", "リスト", "UNLOAD_IMAGE", "READ_MEMORY", "WRITE_MEMORY", "SHIFT_SHEET",
                                 "SHIFT_BEGIN", "SHIFT_NUMBER"})) {
        return bkt_fail(book, -3, 2200, {keyword});
    }
    return 0;
}

int read_book_options(XLS_BOOK* book, const char* option)
{
    std::string name = "Book1.xlsx";
    std::string template_path;
    std::string text = bkt_to_utf8(book->model->charset, option != nullptr ? option : "");
    // CHARSET decides how the rest is read, so it is looked for first.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass reads the text from its beginning. The first applies CHARSET alone and the
        // second everything else, but a badly formed option ends the open in either.
        bkt_tokens tokens{text, 0};
        std::string keyword, value;
        while (true) {
            int rc = bkt_next_option(tokens, keyword, value);
            if (rc == BKT_END_OF_TEXT) {
                break;
            }
            if (rc != 0) {
                return rc == -9 ? bkt_fail(book, -3, 2210, {keyword, std::to_string(BKT_TOKEN_KEYWORD)})
                                : bkt_fail(book, -3, 2303, {keyword});
            }
            bool charset = any_of(keyword, {"CHARSET", "キャラクタセット"});
            if (pass == 0 && charset) {
                // The result can be dropped, because the character set branch of book_option
                // returns 0 for every value.
                book_option(book, keyword, value, name, template_path);
            } else if (pass == 1 && !charset) {
                rc = book_option(book, keyword, value, name, template_path);
                if (rc != 0) {
                    return rc;
                }
            }
        }
        // Decoded again from the caller's own bytes, not from `text`, which has already been
        // through the first conversion.
        if (pass == 0 && book->model->charset != CS_SJIS) {
            text = bkt_to_utf8(book->model->charset, option);
        }
    }
    // Read after the options, so a positive value from the environment wins over
    // ON_DISK_THRESHOLD.
    if (const char* env = std::getenv("BKT_ON_DISK_THRESHOLD")) {
        int threshold = std::atoi(env);
        if (threshold > 0) {
            book->on_disk_threshold = threshold;
        }
    }
    int rc = resolve_book_path(book, name);
    if (rc == 0 && !template_path.empty()) {
        rc = bkt_read_template(book, template_path);
    }
    return rc;
}

// Expects a record already filled with zeros and sets what an open book starts from. A
// row_spill_start of 0 means that no row counts as spilling.
void set_defaults(XLS_BOOK* book)
{
    book->mode = 0;
    book->create_mode = XLS_FLAG_ON;
    book->auto_width = XLS_FLAG_OFF;
    book->recalc = XLS_FLAG_OFF;
    book->sheet_order = XLS_FLAG_OFF;
    book->backup = XLS_FLAG_OFF;
    book->final_mark = XLS_FLAG_OFF;
    book->debug = XLS_FLAG_OFF;
    book->unique_sst = XLS_FLAG_OFF;
    book->template_mode = XLS_FLAG_OFF;
    book->on_disk_threshold = -1;
    book->row_spill_start = 0;
    copy_text(book->company, sizeof book->company, "MyCompany");
    copy_text(book->creator, sizeof book->creator, "MyName");
    book->sheet_index = 0;
}

// Pointers are cleared as their objects are freed, so a second call frees nothing twice. The
// record itself belongs to the caller and stays.
void release(XLS_BOOK* book)
{
    if (book->model != nullptr) {
        // The store's spill files live in the work folder, so they go first.
        if (book->model->store != nullptr) {
            mdrop(book->model->store);
        }
        if (book->model->pictures != nullptr) {
            mdrop(book->model->pictures);
        }
        bkt_close_spill_files(book);
        delete book->model;
        book->model = nullptr;
    }
    delete static_cast<bkt_work*>(book->work);
    book->work = nullptr;
    book->mode = 0;
}

// Maps the writer's result to the call's, with the message when none is set.
int save_result(XLS_BOOK* book, int rc)
{
    // A message already logged by the writer is more exact than the general one, so the general
    // one is set only while the error code is still 0; running out of memory is the exception. The
    // codes -101, -103 and -105 all reach the caller as -103, and unlisted ones become -1 without
    // a message.
    switch (rc) {
    case 0: return 0;
    case -9:
        return book->log.error_code != 0 ? BKT_API_OVERFLOW
                                         : bkt_fail(book, BKT_API_OVERFLOW, 3009, {"0", "bkt_create_excel2007()"});
    case -2: return bkt_fail(book, -2, 2);
    case -4: return book->log.error_code != 0 ? -4 : bkt_fail(book, -4, 3121, {book->path});
    case -101:
    case -103:
    case -105: return book->log.error_code != 0 ? -103 : bkt_fail(book, -103, 3121, {book->path});
    default: return -1;
    }
}

}  // namespace

extern "C" int BOKS_open_book(XLS_BOOK* book, const char* option)
{
    if (book == nullptr) {
        return -3;
    }
    bkt_debug_probe();
    std::string entry = std::string("BOKS_open_book() ENTRY |") + (option ? option : "") + "|";
    bkt_debug_line(nullptr, entry.c_str());
    // A book opened again without being closed gives back what it held first.
    if (bkt_enter(book) == 0) {
        // Has to come before the memset, which would wipe the pointers to the model and the work
        // record and leak both.
        release(book);
    }
    std::memset(static_cast<void*>(book), 0, sizeof *book);
    set_defaults(book);
    bkt_set_marks(book);
    book->model = new (std::nothrow) bkt_model;
    book->work = new (std::nothrow) bkt_work;
    // Either allocation can fail on its own. release handles a null in both places and frees the
    // one that was made.
    if (book->model == nullptr || book->work == nullptr) {
        release(book);
        return bkt_fail(book, -2, 2);
    }
    bkt_model& model = *book->model;
    try {
        bkt_default_styles(model);
        model.sheets.reserve(10);
        model.properties = bkt_property_rows();
        model.variables.reserve(10);
    } catch (const std::bad_alloc&) {
        release(book);
        return bkt_fail(book, -2, 2);
    }
    if (mfile_create(&model.store, 10000) != 0) {
        release(book);
        return bkt_fail(book, -2, 2);
    }
    int rc = bkt_guarded(book, [&] { return read_book_options(book, option); });
    if (rc != 0) {
        // Releasing works on the same record, so the error code is set aside and put back. The
        // caller then finds the reason the options failed.
        int code = book->log.error_code;
        release(book);
        book->log.error_code = code;
        return rc;
    }
    // Set last, so an open that fails part-way never leaves the mode at 1.
    book->mode = 1;
    bkt_debug_line(book, "BOKS_open_book() EXIT");
    return 0;
}

// Saves when asked and then frees the book in either case. After a failed save the result tells of
// it, but the model is gone and the save cannot be repeated.
extern "C" int BOKS_close_book(XLS_BOOK* book, const char* option)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        std::string entry = std::string("BOKS_close_book() ENTRY |") + (option ? option : "") + "|";
        bkt_debug_line(book, entry.c_str());
        std::string text = bkt_to_utf8(book->model->charset, option != nullptr ? option : "");
        bkt_tokens tokens{text, 0};
        std::string word;
        bool save = false;
        // The last of the two words wins, and neither means discard: "SAVE DESTROY" writes
        // nothing. Other words are passed over.
        while (bkt_next_token(tokens, TOKEN_OPTION, word) == 0) {
            if (bkt_same_word("SAVE", word) || word == "保存") {
                save = true;
            } else if (bkt_same_word("DESTROY", word) || word == "破棄") {
                save = false;
            }
        }
        if (save) {
            rc = save_result(book, book->model->tmpl ? bkt_update_excel2007(book, book->path)
                                                     : bkt_create_excel2007(0, book->model->charset, book, book->path));
        }
        release(book);
        bkt_debug_line(book, "BOKS_close_book() EXIT");
        return bkt_leave(book, rc);
    });
}

// Drops the book without writing it. Content that must be kept has to go through BOKS_close_book
// with SAVE instead.
extern "C" int BOKS_free_book(XLS_BOOK* book)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    release(book);
    return 0;
}

extern "C" int BOKS_swap_book(XLS_BOOK*, const char*) { return 0; }
extern "C" int BOKS_set_property(XLS_BOOK*, const char*) { return 0; }
extern "C" int BOKS_open_datasource(XLS_BOOK*, const char*) { return 0; }
extern "C" int BOKS_close_datasource(XLS_BOOK*, const char*) { return 0; }
extern "C" int BOKS_paste_datasource(XLS_BOOK*, const char*) { return 0; }
