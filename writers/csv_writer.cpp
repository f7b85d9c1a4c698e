#include "writers/csv_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "values/charset_convert.h"
#include "values/value.h"
#include "writers/csv_text.h"
#include "writers/sql_writer.h"

namespace {

constexpr int32_t LONGEST_WRITTEN = 98301;

// Names are held in Shift-JIS; they follow the values into the output character set so
// that a file has one encoding.
void header_line(const option* opt, const table* tbl, bool types, std::string& line)
{
    std::string names;
    for (int i = 0; i < tbl->column_ct; ++i) {
        names += types ? tbl->columns[i].type_text : tbl->columns[i].name;
        if (i < tbl->column_ct - 1) {
            names += opt->delimiter;
        }
    }
    if (opt->out_charset >= 0) {
        qln_convert_charset(CS_SJIS, opt->out_charset, names);
    }
    line += names;
}

// Text in a character set that cannot be converted keeps its ASCII; other bytes would
// make the UTF-8 output invalid and become "?".
void replace_unconvertible(int charset, int out_charset, std::string& text)
{
    if (out_charset != CS_UTF8 || (charset >= CS_JIS && charset <= CS_UTF16)) {
        return;
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '?';
        }
    }
}

// Files get CR LF; standard output, which the console translates, a line feed.
void end_line(const option* opt, std::string& line)
{
    line += opt->out_fp == stdout ? "\n" : opt->record_end;
}

std::string value_text(const value& v)
{
    size_t n = v.length >= 0 ? static_cast<size_t>(v.length) : std::strlen(v.text);
    if (n > static_cast<size_t>(LONGEST_WRITTEN - 1)) {
        n = LONGEST_WRITTEN;
    }
    return std::string(v.text, n);
}

bool ascii_compatible(int charset)
{
    return charset == CS_SJIS || charset == CS_EUC || charset == CS_UTF8;
}

// True when any byte of the eight is non-ASCII, a double quote, CR, LF or NUL: the
// bytes that keep a value off the plain path. Eight bytes are tested at once, as most
// values hold none of them.
bool has_special_byte(uint64_t eight)
{
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    constexpr uint64_t HIGHS = 0x8080808080808080ULL;
    // A byte of x is zero exactly where the high bit of the result is set (for ASCII x).
    auto zero_bytes = [](uint64_t x) { return (x - ONES) & ~x & HIGHS; };
    const uint64_t ascii = eight & ~HIGHS;
    return ((eight & HIGHS) | zero_bytes(ascii) | zero_bytes(ascii ^ (ONES * '"')) |
            zero_bytes(ascii ^ (ONES * '\r')) | zero_bytes(ascii ^ (ONES * '\n'))) != 0;
}

bool has_special(const char* text, size_t n)
{
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t eight;
        std::memcpy(&eight, text + k, sizeof eight);
        if (has_special_byte(eight)) return true;
    }
    // The last few bytes one by one: copying them into a word stalls the load after it.
    for (; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c >= 0x80 || c == '"' || c == '\r' || c == '\n' || c == 0) return true;
    }
    return false;
}

// Most values are plain ASCII without quotes or line breaks: they go out as they are.
bool is_plain(const option* opt, int charset, const value& v)
{
    if (v.length <= 0 || v.length >= LONGEST_WRITTEN) {
        return false;
    }
    if (opt->out_charset >= 0 && opt->out_charset != charset &&
        !(ascii_compatible(charset) && ascii_compatible(opt->out_charset))) {
        return false;
    }
    return !has_special(v.text, static_cast<size_t>(v.length));
}

int charset_of(const table* tbl, int i)
{
    return i < tbl->column_ct ? tbl->columns[i].charset_id : tbl->charset;
}

// A value that is not plain: converted, line breaks and quotes dealt with.
void append_converted(const option* opt, int charset, const value& v, std::string& line)
{
    std::string text = value_text(v);
    if (opt->out_charset >= 0) {
        replace_unconvertible(charset, opt->out_charset, text);
        qln_convert_charset(charset, opt->out_charset, text);
        charset = opt->out_charset;
    }
    csv_replace_line_breaks(charset, opt->newline_char, text);
    csv_double_quotes(charset, text);
    line += '"';
    line += text;
    line += '"';
}

// Room for every value of the row written plainly: its bytes, two quotes, a delimiter.
size_t plain_room(const record* rec)
{
    size_t room = 0;
    for (int i = 0; i < rec->column_ct; ++i) {
        room += static_cast<size_t>(rec->values[i].length > 0 ? rec->values[i].length : 0) + 3;
    }
    return room;
}

// The values are copied through a plain pointer into room made once for the row: the
// string's own appends, value by value, cost more than the copying. A value that needs
// converting is appended the ordinary way and the room made again behind it.
void append_values(const option* opt, const table* tbl, const record* rec, std::string& line)
{
    const size_t room = plain_room(rec);
    size_t used = line.size();
    line.resize(used + room);
    char* p = line.data() + used;
    for (int i = 0; i < rec->column_ct; ++i) {
        const value& v = rec->values[i];
        if (v.length == 0) {
            if (i < rec->column_ct - 1) {
                *p++ = opt->delimiter;
            }
            continue;
        }
        const int charset = charset_of(tbl, i);
        if (is_plain(opt, charset, v)) {
            // Read before the first store: a store through a char pointer could change them.
            const char* text = v.text;
            const auto n = static_cast<size_t>(v.length);
            *p++ = '"';
            std::memcpy(p, text, n);
            p += n;
            *p++ = '"';
        } else {
            line.resize(static_cast<size_t>(p - line.data()));
            append_converted(opt, charset, v, line);
            used = line.size();
            line.resize(used + room);
            p = line.data() + used;
        }
        if (i < tbl->column_ct - 1) {
            *p++ = opt->delimiter;
        }
    }
    line.resize(static_cast<size_t>(p - line.data()));
}

}  // namespace

int csv_write_row(option* opt, dump* dp, table* tbl, record* rec)
{
    static std::string line;
    line.clear();
    if (opt->row_ct == 0) {
        // Excel reads UTF-8 text as UTF-8 only after a byte-order mark.
        if (opt->is_bom == FLAG_YES && opt->out_charset == CS_UTF8) line += "\xEF\xBB\xBF";
        if (opt->is_header == FLAG_YES) {
            header_line(opt, tbl, false, line);
            end_line(opt, line);
            ++opt->row_ct;
        }
        if (opt->is_type_row == FLAG_YES) {
            header_line(opt, tbl, true, line);
            end_line(opt, line);
            ++opt->row_ct;
        }
    }
    append_values(opt, tbl, rec, line);
    if (dp->dump_type == 0 && tbl->is_long_taw) {
        line += "\"%LONG_RAW%\"";
    }
    for (int i = rec->column_ct; i < tbl->column_ct; ++i) {
        line += "\"\"";
        if (i < tbl->column_ct - 1) {
            line += opt->delimiter;
        }
    }
    end_line(opt, line);
    ++opt->row_ct;
    if (std::fwrite(line.data(), 1, line.size(), opt->out_fp) != line.size()) {
        std::snprintf(opt->message, MESSAGE_SIZE, "ERROR: CSVファイル書き込みエラー");
        return RTN_WRITE;
    }
    return RTN_OK;
}

void bind_row_writer(option* opt)
{
    if (opt->out_method == OUT_METHOD_TEXT || opt->out_method == OUT_METHOD_TEXT_PER_TABLE) {
        opt->row_writer = csv_write_row;
    } else if (opt->out_method == OUT_METHOD_SQL) {
        opt->row_writer = sql_write_row;
    }
}
