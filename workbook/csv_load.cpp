// The .CSV property: a comma-separated file loaded into the sheet from the target cell,
// one row per record. Fields follow RFC 4180 (quoted fields keep commas, doubled quotes
// and line breaks), which is also how our own CSV writer quotes them, and every field
// is stored as a value of its own cell: its text never acts as property items. Files
// are Shift-JIS unless they begin with a UTF-8 byte-order mark or read as UTF-8.
#include "core/codes.h"
#include "workbook/book_text.h"
#include "workbook/cell_names.h"
#include "workbook/cell_values.h"
#include "workbook/property_functions.h"

#include <cstdio>
#include <memory>

namespace {

constexpr size_t MAX_FIELD = 65536;
constexpr size_t MAX_RECORD = 1048475;
constexpr size_t BLOCK = 1 << 16;

// Where a field's bytes go while the record is read.
enum class csv_state {
    field_start,   // nothing of the field read yet
    unquoted,      // inside a field that did not begin with a quote
    quoted,        // inside a quoted field
    quote_seen,    // a quote inside a quoted field: doubled, or the field's end
    after_cr,      // a record ended with CR; an LF right after belongs to it
};

struct csv_bounds {
    int row = 0, column = 0;
    int last_row = BKT_MAX_ROWS - 1;
    int last_column = BKT_MAX_COLUMNS - 1;
};

// True when the bytes are UTF-8 with at least one multibyte character (a character cut
// at the end of the block is allowed). Japanese Shift-JIS text practically never is.
bool looks_utf8(const char* p, size_t n)
{
    bool multibyte = false;
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (len == 0) {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if (i + k >= n) {
                return multibyte;
            }
            if ((static_cast<unsigned char>(p[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        multibyte = multibyte || len > 1;
        i += len;
    }
    return multibyte;
}

struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};

class csv_loader {
public:
    csv_loader(XLS_BOOK* book, const csv_bounds& bounds, const std::string& path)
        : book_(book), bounds_(bounds), path_(path), row_(bounds.row)
    {
    }

    int run(FILE* fp)
    {
        std::vector<char> block(BLOCK);
        bool first = true;
        size_t n;
        while (!done_ && (n = std::fread(block.data(), 1, block.size(), fp)) > 0) {
            size_t start = 0;
            if (first && n >= 3 && std::equal(block.begin(), block.begin() + 3, "\xEF\xBB\xBF")) {
                charset_ = CS_UTF8;
                start = 3;
            } else if (first && looks_utf8(block.data(), n)) {
                charset_ = CS_UTF8;  // our own CSV of a UTF-8 dump carries no byte-order mark
            }
            first = false;
            for (size_t i = start; i < n && !done_ && rc_ == 0; ++i) {
                step(block[i]);
            }
            if (rc_ != 0) {
                return rc_;
            }
        }
        if (std::ferror(fp)) {
            return bkt_fail(book_, -102, 3120, {path_});
        }
        if (!done_ && (state_ != csv_state::field_start || !fields_.empty() || !field_.empty()) &&
            state_ != csv_state::after_cr) {
            end_record();  // the last record needs no line end
        }
        return rc_;
    }

private:
    XLS_BOOK* book_;
    csv_bounds bounds_;
    std::string path_;
    int charset_ = CS_SJIS;
    int row_;
    csv_state state_ = csv_state::field_start;
    std::string field_;
    std::vector<std::string> fields_;
    size_t record_bytes_ = 0;
    bool done_ = false;
    int rc_ = 0;

    void step(char c)
    {
        if (++record_bytes_ > MAX_RECORD) {
            rc_ = bkt_fail(book_, -9, 3008, {"CSV record", std::to_string(MAX_RECORD + 1)});
            return;
        }
        switch (state_) {
        case csv_state::after_cr:
            state_ = csv_state::field_start;
            if (c == '\n') {
                --record_bytes_;
                return;
            }
            [[fallthrough]];
        case csv_state::field_start:
            if (c == '"') {
                state_ = csv_state::quoted;
                return;
            }
            state_ = csv_state::unquoted;
            [[fallthrough]];
        case csv_state::unquoted:
            if (c == ',') end_field();
            else if (c == '\n' || c == '\r') end_line(c);
            else add(c);
            return;
        case csv_state::quoted:
            if (c == '"') state_ = csv_state::quote_seen;
            else add(c);
            return;
        case csv_state::quote_seen:
            if (c == '"') {
                add('"');
                state_ = csv_state::quoted;
            } else if (c == ',') {
                end_field();
            } else if (c == '\n' || c == '\r') {
                end_line(c);
            } else {
                add(c);  // text after a closing quote is kept as written
                state_ = csv_state::unquoted;
            }
            return;
        }
    }

    void add(char c)
    {
        if (field_.size() >= MAX_FIELD) {
            rc_ = bkt_fail(book_, -9, 3009, {std::to_string(MAX_FIELD), "CSV field"});
            return;
        }
        field_.push_back(c);
    }

    void end_field()
    {
        fields_.push_back(std::move(field_));
        field_.clear();
        state_ = csv_state::field_start;
    }

    void end_line(char c)
    {
        end_record();
        state_ = c == '\r' ? csv_state::after_cr : csv_state::field_start;
    }

    void end_record()
    {
        fields_.push_back(std::move(field_));
        field_.clear();
        int column = bounds_.column;
        for (std::string& f : fields_) {
            if (column > bounds_.last_column) {
                break;
            }
            std::string text = charset_ == CS_UTF8 ? std::move(f) : bkt_to_utf8(CS_SJIS, f);
            int rc = bkt_store_literal(book_, row_, column++, std::move(text));
            if (rc != 0) {
                rc_ = rc;
                return;
            }
        }
        fields_.clear();
        record_bytes_ = 0;
        if (++row_ > bounds_.last_row) {
            done_ = true;
        }
    }
};

int csv_target(bkt_item& item, csv_bounds& bounds)
{
    bkt_range range;
    if (bkt_parse_cell(item.target, bounds.row, bounds.column) == 0) {
        return 0;
    }
    if (bkt_parse_range(item.target, range) != 0) {
        return bkt_fail(item.book, -3, 2300, {item.target});
    }
    bounds.row = range.r1;
    bounds.column = range.c1;
    // A range bounds the rows or columns it spans more than one of.
    if (range.r2 > range.r1) bounds.last_row = range.r2;
    if (range.c2 > range.c1) bounds.last_column = range.c2;
    return 0;
}

}  // namespace

int bkt_check_csv_file(bkt_item& item)
{
    return item.value.size() > XLS_PATH_LEN ? bkt_fail(item.book, -9, 5) : 0;
}

int bkt_apply_csv(bkt_item& item)
{
    csv_bounds bounds;
    int rc = csv_target(item, bounds);
    if (rc != 0) {
        return rc;
    }
    std::unique_ptr<FILE, file_closer> fp(std::fopen(item.value.c_str(), "rb"));
    if (!fp) {
        return bkt_fail(item.book, -101, 3104, {item.value});
    }
    int saved = item.book->sheet_index;
    item.book->sheet_index = item.sheet;
    rc = csv_loader(item.book, bounds, item.value).run(fp.get());
    item.book->sheet_index = saved;
    return rc;
}
