// Sheets, cells, property strings, variables, names, numbers and messages of the API.
#include "core/codes.h"
#include "core/console_text.h"
#include "values/charset_convert.h"
#include "workbook/book_guard.h"
#include "workbook/book_sheets.h"
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/cell_values.h"
#include "workbook/debug_log.h"
#include "workbook/passwords.h"
#include "workbook/property_table.h"
#include "workbook/property_tokens.h"
#include "workbook/reference_expressions.h"
#include "workbook/template_package.h"
#include "workbook/text/boks_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Guards the uses of sheets[sheet_index]: the index can lie outside the list, as in a book with no
// sheets yet.
bool has_sheet(XLS_BOOK* book)
{
    return book->sheet_index >= 0 && book->sheet_index < static_cast<int>(book->model->sheets.size());
}

struct sheet_options {
    std::string name;
    // Tells whether SHEET_NAME was given at all; an empty name is still treated as none when a
    // sheet is created.
    bool named = false;
    int mode = 0;  // 0 create, 1 read or update, 2 template
    std::string template_name;
};

// Reads keyword and value pairs until the text ends. A repeated keyword overrides the earlier one,
// and the first bad pair stops the reading with an error.
int read_sheet_options(XLS_BOOK* book, const char* option, sheet_options& out)
{
    // A null option reads as empty text, which leaves the defaults: create a sheet under the next
    // generated name.
    std::string text = bkt_to_utf8(book->model->charset, option != nullptr ? option : "");
    bkt_tokens tokens{text, 0};
    std::string keyword, value;
    while (true) {
        int rc = bkt_next_option(tokens, keyword, value);
        if (rc == BKT_END_OF_TEXT) {
            return 0;
        }
        if (rc != 0) {
            return bkt_fail(book, -3, 2303, {keyword});
        }
        if (bkt_same_word("SHEET_NAME", keyword) || keyword == "シート") {
            if (bkt_sheet_name_cut(value) != 0) {
                return bkt_fail(book, BKT_API_OVERFLOW, 3009, {std::to_string(XLS_SHEET_LEN), "SHEET_NAME"});
            }
            out.name = value;
            out.named = true;
        } else if (bkt_same_word("MODE", keyword) || keyword == "モード") {
            if (bkt_same_word("CREATE", value) || value == "新規") {
                out.mode = 0;
            } else if (bkt_same_word("READ", value) || value == "読込" || value == "読み込み" ||
                       bkt_same_word("UPDATE", value) || value == "更新") {
                out.mode = 1;
            } else if (bkt_same_word("TEMPLATE", value) || value == "テンプレート") {
                out.mode = 2;
            } else {
                return -3;
            }
        } else if (bkt_same_word("TEMPLATE", keyword) || keyword == "テンプレート") {
            out.template_name = value;
        } else {
            return bkt_fail(book, -3, 2200, {keyword});
        }
    }
}

// Splits "Sheet!A1" into the sheet (single quotes removed) and the rest.
bool split_sheet(const std::string& name, std::string& sheet, std::string& rest)
{
    // The last '!' is the separator, so a quoted sheet name may hold one itself: 'A!B'!C1 gives
    // A!B and C1.
    size_t bang = name.rfind('!');
    if (bang == std::string::npos) {
        return false;
    }
    sheet = name.substr(0, bang);
    rest = name.substr(bang + 1);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        std::string plain;
        // Copies what lies between the outer quotes and turns a doubled quote into one: 'It''s'!B2
        // gives the sheet It's and the rest B2.
        for (size_t i = 1; i + 1 < sheet.size(); ++i) {
            plain.push_back(sheet[i]);
            if (sheet[i] == '\'' && sheet[i + 1] == '\'') {
                ++i;
            }
        }
        sheet = plain;
    }
    // A sheet part over the limit counts as no prefix at all, so the caller goes on with the whole
    // name.
    return sheet.size() <= XLS_SHEET_LEN;
}

// MODE=TEMPLATE: a new sheet copying a sheet of the template package.
int copy_template_sheet(XLS_BOOK* book, const sheet_options& opts)
{
    if (opts.template_name.empty()) {
        return bkt_fail(book, -3, 2322);
    }
    std::string source = opts.template_name;
    // Cuts to 30 characters, not bytes, by adding up the length of each UTF-8 sequence. Forty kana
    // (120 bytes) are cut at byte 90, so no character is split.
    if (bkt_utf8_chars(source) > 30) {
        size_t pos = 0;
        for (int n = 0; n < 30; ++n) pos += bkt_utf8_length(static_cast<unsigned char>(source[pos]));
        source.resize(pos);
    }
    if (book->template_mode != XLS_FLAG_ON || bkt_find_sheet(*book->model, source) < 0) {
        return bkt_fail(book, BKT_NOT_FOUND, 3002, {source});
    }
    // Without a usable SHEET_NAME the copy gets the next generated name.
    std::string name = opts.named && !opts.name.empty() ? opts.name : bkt_next_sheet_name(*book->model);
    if (!bkt_sheet_name_valid(name)) {
        return bkt_fail(book, BKT_NOT_FOUND, 2320, {name});
    }
    int index = bkt_find_sheet(*book->model, name);
    if (index >= 0) {
        // The existing sheet becomes current even though the call reports BKT_EXISTS, so a caller
        // may take that code as "already there" and go on writing.
        book->sheet_index = index;
        return bkt_fail(book, BKT_EXISTS, 2321, {name});
    }
    return bkt_copy_template_sheet(book, source, name);
}

// Applies one name and value: a name that parses as a cell stores the value there, and any other
// name is handled as a property. The name is taken by value because the sheet prefix and reference
// expansion rewrite it.
int apply_item(XLS_BOOK* book, std::string name, const std::string& value)
{
    int saved = book->sheet_index;
    bool switched = false;
    std::string sheet, rest;
    if (split_sheet(name, sheet, rest)) {
        int index = bkt_find_sheet(*book->model, sheet);
        // An unknown sheet is not reported here: the name keeps its prefix and goes through the
        // steps below as it stands.
        if (index >= 0) {
            book->sheet_index = index;
            name = rest;
            switched = true;
        }
    }
    int row, column;
    // Expansion is skipped while there is no current sheet, so properties can be set before the
    // first sheet is opened; a cell name then fails with 2320.
    int rc = has_sheet(book) ? bkt_expand_references(book, name) : 0;
    if (rc == 0 && bkt_parse_cell(name, row, column) == 0) {
        rc = has_sheet(book) ? bkt_store_value(book, row, column, value, nullptr)
                             : bkt_fail(book, -3, 2320, {name});
    } else if (rc == 0) {
        rc = bkt_configure_property(book, name, value);
    }
    // A "Sheet!" prefix changes the current sheet for this item only.
    if (switched) {
        // Reached after a failure as well, since no step above returns early; otherwise a failed
        // item would leave later ones writing to the wrong sheet.
        book->sheet_index = saved;
    }
    return rc;
}

}  // namespace

// Reads triples of name, "=" and value and applies them one by one. The first failure ends the
// call, and items already applied stay in the book: in a string of three items with a bad second
// one, the first has taken effect and the third has not.
int bkt_put_values_utf8(XLS_BOOK* book, const std::string& text)
{
    bkt_tokens tokens{text, 0};
    std::string name, equals, value;
    while (true) {
        int rc = bkt_next_token(tokens, TOKEN_KEYWORD, name);
        if (rc == BKT_END_OF_TEXT) {
            return 0;
        }
        if (rc != 0) {
            // Quotes just the first 64 bytes of the name, to keep the message short.
            return bkt_fail(book, -3, 2210, {name.substr(0, 64), std::to_string(BKT_TOKEN_KEYWORD)});
        }
        rc = bkt_next_token(tokens, TOKEN_VALUE, equals);
        // A missing "=" and a text that ends after the name give the same error.
        if (rc != 0 || equals != "=") {
            return bkt_fail(book, -3, 2303, {name});
        }
        rc = bkt_next_token(tokens, TOKEN_VALUE, value);
        if (rc == -9) {
            return bkt_fail(book, BKT_API_OVERFLOW, 3009, {std::to_string(BKT_TOKEN_VALUE), name});
        }
        if (rc == BKT_END_OF_TEXT) {
            // A text ending right after "=" gives the last name an empty value instead of an
            // error.
            value.clear();
        }
        rc = apply_item(book, name, value);
        if (rc != 0) {
            return rc;
        }
    }
}

// Dispatches on MODE: read or update selects an existing sheet, template copies one, create adds
// one. The checks for creating run in a fixed order: name validity, then an existing name, then
// template mode. In a template book a name already present therefore gives BKT_EXISTS, while a new
// one gives 2209.
extern "C" int BOKS_open_sheet(XLS_BOOK* book, const char* option)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        sheet_options opts;
        rc = read_sheet_options(book, option, opts);
        if (rc != 0) {
            return bkt_leave(book, rc);
        }
        bkt_model& model = *book->model;
        if (opts.mode == 1) {
            int index = bkt_find_sheet(model, opts.name);
            if (index < 0) {
                // The current sheet stays as it was when the name is not found.
                return bkt_leave(book, bkt_fail(book, BKT_NOT_FOUND, 2320, {opts.name}));
            }
            book->sheet_index = index;
            return bkt_leave(book, 0);
        }
        if (opts.mode == 2) {
            return bkt_leave(book, copy_template_sheet(book, opts));
        }
        if (opts.named && !opts.name.empty()) {
            if (!bkt_sheet_name_valid(opts.name)) {
                return bkt_leave(book, bkt_fail(book, BKT_NOT_FOUND, 2320, {opts.name}));
            }
            int index = bkt_find_sheet(model, opts.name);
            if (index >= 0) {
                // As with template copies, the sheet of that name is selected although the call
                // returns BKT_EXISTS.
                book->sheet_index = index;
                return bkt_leave(book, bkt_fail(book, BKT_EXISTS, 2321, {opts.name}));
            }
        }
        // A template's sheets are its own; new ones are copies of them.
        if (book->template_mode == XLS_FLAG_ON) {
            return bkt_leave(book, bkt_fail(book, -3, 2209));
        }
        if (opts.named && !opts.name.empty()) {
            return bkt_leave(book, bkt_add_sheet(book, opts.name));
        }
        return bkt_leave(book, bkt_add_sheet(book, bkt_next_sheet_name(model)));
    });
}

// Selects by 0-based position. An index out of range leaves the current sheet unchanged and
// records no message of its own.
extern "C" int BOKS_open_sheet2(XLS_BOOK* book, int index)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    if (index < 0 || index >= static_cast<int>(book->model->sheets.size())) {
        return bkt_leave(book, BKT_NOT_FOUND);
    }
    book->sheet_index = index;
    return 0;
}

extern "C" int BOKS_put_cell(XLS_BOOK* book, const char* cell, const char* value, XLS_SST_STYLE* rich)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        if (cell == nullptr || !has_sheet(book)) {
            // This check comes before any conversion, so the message quotes the cell name as the
            // caller passed it.
            return bkt_leave(book, bkt_fail(book, -3, 2300, {cell != nullptr ? cell : ""}));
        }
        int charset = book->model->charset;
        std::string name = bkt_to_utf8(charset, cell);
        // A null value is passed on as empty text.
        return bkt_leave(book, bkt_put_cell(book, name, bkt_to_utf8(charset, value != nullptr ? value : ""), rich));
    });
}

// Checks in order the cell name, the size and the encoding, and stores the value last, so a
// refused value never reaches the cell.
extern "C" int BOKS_put_literal(XLS_BOOK* book, const char* cell, const char* value, int length, int mode)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        if (cell == nullptr || !has_sheet(book)) {
            return bkt_leave(book, bkt_fail(book, -3, 2300, {cell != nullptr ? cell : ""}));
        }
        int charset = book->model->charset;
        std::string name = bkt_to_utf8(charset, cell);
        int row, column;
        // The name is parsed directly, without the sheet prefix and reference expansion that
        // property strings get in apply_item.
        if (bkt_parse_cell(name, row, column) != 0) {
            return bkt_leave(book, bkt_fail(book, -3, 2300, {name}));
        }
        std::string_view given;
        if (value != nullptr) {
            // A negative length reads up to the NUL; otherwise exactly that many bytes are taken,
            // embedded NULs included. With a null value the length is ignored and the text is
            // empty.
            given = length < 0 ? std::string_view(value) : std::string_view(value, static_cast<size_t>(length));
        }
        // Measured on the caller's bytes, before conversion: 65534 bytes pass and 65535 are
        // refused.
        if (given.size() > XLS_CELL_LEN) {
            return bkt_leave(book, bkt_fail(book, BKT_API_OVERFLOW, 3009, {std::to_string(XLS_CELL_LEN), "XLS_CELL_LEN"}));
        }
        // UTF-8 text is stored as given, with no conversion on the way, so it has to be checked
        // here.
        if (charset == CS_UTF8 && !bkt_utf8_valid(given)) {
            return bkt_leave(book, bkt_fail(book, -3, 2304, {name}));
        }
        std::string text = charset == CS_UTF8 ? std::string(given) : bkt_to_utf8(charset, given);
        // Any mode other than BOKS_LITERAL_TEXT is handled as typed.
        rc = mode == BOKS_LITERAL_TEXT ? bkt_store_text(book, row, column, std::move(text))
                                       : bkt_store_literal(book, row, column, std::move(text));
        return bkt_leave(book, rc);
    });
}

extern "C" int BOKS_put_values(XLS_BOOK* book, const char* properties)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        if (properties == nullptr) {
            // A null string is accepted as nothing to do.
            return 0;
        }
        // The entry is built just when debugging is on, which saves the masking and copying
        // otherwise. The log gets the masked form because the string can carry values that should
        // not be written out.
        if (bkt_debug_enabled()) {
            std::string entry = "BOKS_put_values() ENTRY |" + bkt_masked_for_log(book->model->charset, properties) + "|";
            bkt_debug_line(book, entry.c_str());
        }
        rc = bkt_put_values_utf8(book, bkt_to_utf8(book->model->charset, properties));
        bkt_debug_line(book, "BOKS_put_values() EXIT");
        return bkt_leave(book, rc);
    });
}

// Adds a variable or replaces the value of one with the same name. Both limits are checked before
// the list is touched, so a refused call leaves the variables as they were.
extern "C" int BOKS_put_variable(XLS_BOOK* book, const char* name, const char* value)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        if (name == nullptr || value == nullptr) {
            return bkt_leave(book, -1);
        }
        int charset = book->model->charset;
        std::string key = bkt_to_utf8(charset, name);
        std::string text = bkt_to_utf8(charset, value);
        // Stripped before the length check, so removed quotes do not count towards the limit.
        bkt_strip_quotes(text);
        // The limit is in UTF-8 bytes, whatever the caller's character set: 26 kana (78 bytes)
        // fit, 27 (81 bytes) do not.
        if (key.size() > XLS_KEY_LEN) {
            bkt_fail(book, -1, 3009, {std::to_string(XLS_KEY_LEN), "bkt_put_resource() XLS_KEY_LEN"});
            return bkt_leave(book, -1);
        }
        if (text.size() > XLS_KEY_VALUE_LEN) {
            bkt_fail(book, -1, 3009, {std::to_string(XLS_KEY_VALUE_LEN), "bkt_put_resource() XLS_KEY_VALUE_LEN"});
            return bkt_leave(book, -1);
        }
        for (auto& [k, v] : book->model->variables) {
            // Names are matched with bkt_same_word. A match changes just the value; the entry
            // keeps its first spelling and its place in the list.
            if (bkt_same_word(k, key)) {
                v = text;
                return 0;
            }
        }
        book->model->variables.emplace_back(key, text);
        return 0;
    });
}

// Takes 1-based numbers, while the helper below is 0-based: row 3, column 2 is passed as 2 and 1
// and gives B3. The size of out is not known here, so the caller must provide room for the name
// and its NUL.
extern "C" int BOKS_cell_name(int row, int column, char* out)
{
    if (out == nullptr || row < 1 || row > BKT_MAX_ROWS || column < 1 || column > BKT_MAX_COLUMNS) {
        return -3;
    }
    std::string name = bkt_cell_text(row - 1, column - 1);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}

extern "C" int BOKS_cell_range(int row1, int column1, int row2, int column2, char* out)
{
    char first[16], last[16];
    if (out == nullptr || BOKS_cell_name(row1, column1, first) != 0 || BOKS_cell_name(row2, column2, last) != 0) {
        return -3;
    }
    // Two names of at most 15 characters, the colon and the NUL make 32 bytes, which is the room
    // the caller must give. The corners are written in the order given, without sorting.
    std::snprintf(out, 32, "%s:%s", first, last);
    return 0;
}

extern "C" int BOKS_column_name(int column, char* out)
{
    if (out == nullptr || column < 1 || column > BKT_MAX_COLUMNS) {
        return -3;
    }
    // 1-based like the cell names: column 28 is passed as 27 and gives AB.
    std::string name = bkt_column_letters(column - 1);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}

extern "C" int BOKS_is_cell(XLS_BOOK* book, const char* text, int* row, int* column)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    int r, c;
    if (text == nullptr || bkt_parse_cell(text, r, c) != 0) {
        return BKT_NOT_FOUND;
    }
    // Answers are 1-based, and either pointer may be null. They are written on success alone, so
    // the caller's variables keep their values otherwise.
    if (row) *row = r + 1;
    if (column) *column = c + 1;
    return 0;
}

extern "C" int BOKS_is_range(XLS_BOOK* book, const char* text, int* row1, int* column1, int* row2, int* column2)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    int r, c;
    if (text == nullptr) {
        return BKT_NOT_FOUND;
    }
    // Tested before the range, so that a single cell gets -3 and can be told from text that is
    // neither.
    if (bkt_parse_cell(text, r, c) == 0) {
        return -3;
    }
    bkt_range range;
    if (bkt_parse_range(text, range) != 0) {
        return BKT_NOT_FOUND;
    }
    if (row1) *row1 = range.r1 + 1;
    if (column1) *column1 = range.c1 + 1;
    if (row2) *row2 = range.r2 + 1;
    if (column2) *column2 = range.c2 + 1;
    return 0;
}

extern "C" int BOKS_is_property(XLS_BOOK* book, const char* text, int* code)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    if (code) *code = -1;
    return 0;
}

extern "C" int BOKS_row_num(XLS_BOOK* book)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    return has_sheet(book) ? book->model->sheets[book->sheet_index].used_rows : 0;
}

// The row is 0-based here, unlike in BOKS_cell_name, while the result is a count. No sheet, or a
// row outside the stored ones, gives 0.
extern "C" int BOKS_column_num(XLS_BOOK* book, int row)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    if (!has_sheet(book)) {
        return 0;
    }
    const bkt_sheet& sheet = book->model->sheets[book->sheet_index];
    if (row < 0 || row >= static_cast<int>(sheet.rows.size())) {
        return 0;
    }
    const bkt_row& line = sheet.rows[row];
    // The used length may include empty cells at the end, so the search runs backwards: with 5
    // used cells of which the last two are empty, the answer is 3. Empty cells before the last
    // filled one still count.
    for (int c = line.used - 1; c >= 0; --c) {
        if (line.cells[c].type != CELL_EMPTY) {
            return c + 1;
        }
    }
    return 0;
}

extern "C" int BOKS_sheet_num(XLS_BOOK* book)
{
    int rc = bkt_enter(book);
    return rc != 0 ? rc : static_cast<int>(book->model->sheets.size());
}

extern "C" int BOKS_sheet_name(XLS_BOOK* book, int index, char* out)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    if (out == nullptr) {
        return -3;
    }
    // Cleared before the index check, so an index out of range leaves an empty string and not old
    // contents.
    out[0] = '\0';
    if (index < 0 || index >= static_cast<int>(book->model->sheets.size())) {
        return bkt_leave(book, BKT_NOT_FOUND);
    }
    std::string name = bkt_from_utf8(book->model->charset, book->model->sheets[index].name);
    // The size of out is not passed, so it must hold the name in the caller's character set and
    // its NUL.
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}

extern "C" int BOKS_error_code(XLS_BOOK* book)
{
    // A null book has no log to read and gives -9.
    return book == nullptr ? -9 : book->log.error_code;
}

// Returns a converted copy of the logged message. The pointer belongs to the library and holds
// until the next call for the same book; books without a model share one static string, so there a
// call for another book replaces it too.
extern "C" const char* BOKS_error_mesg(XLS_BOOK* book)
{
    static std::string detached;
    if (book == nullptr) {
        return "";
    }
    // The length is bounded by the field, so a log that has lost its NUL is not read past its end;
    // it gives the fixed text below instead.
    size_t n = strnlen(book->log.error_info, sizeof book->log.error_info);
    std::string& copy = book->model != nullptr ? book->model->mesg_copy : detached;
    if (n >= XLS_ERROR_LEN) {
        copy = "BOKS-4000 book->log.error_info too long";
        return copy.c_str();
    }
    int charset = book->model != nullptr ? book->model->charset : CS_SJIS;
    copy.assign(book->log.error_info, n);
    // The log is kept in Shift-JIS, and the copy is converted so that the log itself stays
    // unchanged.
    qln_convert_charset(CS_SJIS, charset, copy);
    return copy.c_str();
}

extern "C" int BOKS_version(XLS_BOOK* book, char* out)
{
    int rc = bkt_enter(book);
    if (rc != 0) {
        return rc;
    }
    if (out != nullptr) {
        // Needs 8 bytes in out: seven characters and the NUL.
        std::strcpy(out, BOKS_VERSION);
    }
    return 0;
}

extern "C" int BOKS_help(void)
{
    console_printf(stdout, "%s: Release %s\n", "BOKS Workbook Library", BOKS_VERSION);
    console_write(stdout, bkt_help_text());
    return 0;
}

extern "C" int BOKS_debug(XLS_BOOK* book, const char* message)
{
    bkt_debug_line(book, message);
    return 0;
}

// Frees the texts first and then the array that holds their pointers. Both must come from the
// malloc family, and count must match the array. Null texts inside it are fine, as free ignores
// them.
extern "C" int BOKS_free_text(XLS_TEXT* texts, int count)
{
    if (texts == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        std::free(texts[i].text);
    }
    std::free(texts);
    return 0;
}
