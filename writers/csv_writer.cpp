#include "writers/csv_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/run_output.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/charset_table.h"
#include "values/value.h"
#include "writers/csv_scan.h"
#include "writers/csv_text.h"
#include "writers/sql_script.h"

namespace {

constexpr int32_t LONGEST_WRITTEN = 98301;
constexpr size_t SHORT_COPY = 32;  // texts up to this long are copied as one fixed-size piece
constexpr size_t KEPT_SCRATCH = size_t{1} << 20;  // the side buffer of converted values is kept up to this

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

// Text in a character set that cannot be converted (one no table knows) keeps its
// ASCII; other bytes would make the UTF-8 output invalid and become "?".
void replace_unconvertible(int charset, int out_charset, std::string& text)
{
    if (out_charset != CS_UTF8 || (charset >= CS_JIS && charset <= CS_UTF16) || qln_charset_by_code(charset) != nullptr) {
        return;
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '?';
        }
    }
}

// Files get CR LF; standard output, which the console translates, a line feed.
const char* line_end(const option* opt)
{
    return opt->out_fp == stdout ? "\n" : opt->record_end;
}

std::string_view value_text(const value& v)
{
    size_t n = v.length >= 0 ? static_cast<size_t>(v.length) : std::strlen(v.text);
    if (n > static_cast<size_t>(LONGEST_WRITTEN - 1)) {
        n = LONGEST_WRITTEN;
    }
    return std::string_view(v.text, n);
}

int charset_of(const table* tbl, int i)
{
    return i < tbl->column_ct ? tbl->columns[i].charset_id : tbl->charset;
}

// A value that is not plain: converted, line breaks and quotes dealt with, into `text`.
void converted(const option* opt, int charset, const value& v, std::string& text)
{
    text.clear();
    if (opt->out_charset >= 0) {
        // Converted straight from the value: a set no table knows is copied, then loses
        // what UTF-8 cannot take.
        qln_convert_charset_append(charset, opt->out_charset, value_text(v), text);
        replace_unconvertible(charset, opt->out_charset, text);
        charset = opt->out_charset;
    } else {
        text.assign(value_text(v));
    }
    csv_replace_line_breaks(charset, opt->newline_char, text);
    csv_double_quotes(charset, text);
}

// Decoded numbers, dates and timestamps are digits and punctuation: their bytes need
// no test (the custom date format is the user's text and is tested).
bool needs_scan(const option* opt, const value& v)
{
    switch (v.type) {
    case VAL_NUMBER:
    case VAL_TIMESTAMP:
        return false;
    case VAL_DATETIME:
        return opt->date_format == 3;
    default:
        return true;
    }
}

// Whether a column's values may go out as they stand, or must be converted: the
// output's side is settled once a row.
struct output_charset {
    int charset;
    bool keeps_all;  // no conversion at all
    bool ascii;      // an ASCII-compatible set takes the other such sets' ASCII text as it stands
    // The columns of a row mostly share one set: the answer for the last one asked.
    int asked = INT32_MIN;
    bool same = false;
    explicit output_charset(const option* opt)
        : charset(opt->out_charset), keeps_all(opt->out_charset < 0), ascii(qln_charset_ascii_compatible(opt->out_charset))
    {
    }
    bool unconverted = false;
    bool same_bytes(int column_charset)
    {
        if (column_charset != asked) {
            asked = column_charset;
            same = keeps_all || column_charset == charset || (ascii && qln_charset_ascii_compatible(column_charset));
            // Text that no conversion touches (Shift-JIS to itself may carry names to
            // show) goes out as it stands, whatever its bytes, unless quoting changes it.
            unconverted = keeps_all || (column_charset == charset && charset != CS_SJIS);
        }
        return same;
    }
};

// The values, each written straight into the output buffer: a plain one is copied
// between its quotes, any other converted on the side.
void append_values(const option* opt, const table* tbl, const record* rec, text_buffer& out)
{
    const char delimiter = opt->delimiter;
    output_charset output(opt);
    const int last_value = rec->column_ct - 1;
    const int last_column = tbl->column_ct - 1;
    for (int i = 0; i < rec->column_ct; ++i) {
        const value& v = rec->values[i];
        if (v.length == 0) {
            if (i < last_value) {
                out.append(delimiter);
            }
            continue;
        }
        const int charset = charset_of(tbl, i);
        // A value's text buffer holds capacity + 1 bytes: short texts are scanned and
        // copied in whole pieces, their bytes beyond the text overwritten or not counted.
        const size_t readable = v.capacity >= 0 ? static_cast<size_t>(v.capacity) + 1 : 0;
        if (v.length > 0 && v.length < LONGEST_WRITTEN && output.same_bytes(charset)) {
            const auto n = static_cast<size_t>(v.length);
            const size_t pieces = (n + 15) & ~static_cast<size_t>(15);
            char* p = out.room(pieces + SHORT_COPY + 3);
            *p++ = '"';
            bool plain = true;
            if (!needs_scan(opt, v)) {
                if (n <= SHORT_COPY && readable >= SHORT_COPY) {
                    std::memcpy(p, v.text, SHORT_COPY);
                } else {
                    std::memcpy(p, v.text, n);
                }
            } else if (pieces <= readable) {
                // Looked at and copied in one pass.
                plain = output.unconverted ? csv_copy_plain<true>(v.text, n, p) : csv_copy_plain<false>(v.text, n, p);
            } else {
                plain = !csv_has_special(v.text, n, readable);
                if (plain) std::memcpy(p, v.text, n);
            }
            if (plain) {
                p += n;
                *p++ = '"';
                if (i < last_column) {
                    *p++ = delimiter;
                }
                out.use_to(p);
                continue;
            }
        }
        // Text of a single-byte set with no byte that quoting changes: converted straight
        // into the output (its ASCII stays, so no such byte appears).
        if (v.length > 0 && v.length < LONGEST_WRITTEN && opt->out_charset == CS_UTF8 &&
            !csv_has_quoting(v.text, static_cast<size_t>(v.length), readable)) {
            const auto n = static_cast<size_t>(v.length);
            char* p = out.room(3 * n + 4 + 3);
            size_t replaced = 0;
            const long written = qln_convert_charset_put_utf8(charset, std::string_view(v.text, n), p + 1, &replaced);
            if (written >= 0) {
                if (replaced != 0) qln_count_replaced_value();
                *p = '"';
                p += 1 + written;
                *p++ = '"';
                if (i < last_column) {
                    *p++ = delimiter;
                }
                out.use_to(p);
                continue;
            }
        }
        // Kept between values and rows so that a converted value allocates nothing; one
        // that a long text widened is let go.
        thread_local std::string text;
        converted(opt, charset, v, text);
        char* p = out.room(text.size() + 3);
        *p++ = '"';
        std::memcpy(p, text.data(), text.size());
        p += text.size();
        *p++ = '"';
        if (i < last_column) {
            *p++ = delimiter;
        }
        out.use_to(p);
        if (text.capacity() > KEPT_SCRATCH) std::string().swap(text);
    }
}

}  // namespace

int csv_format_header(const option* opt, const table* tbl, text_buffer& out)
{
    // Excel reads UTF-8 text as UTF-8 only after a byte-order mark.
    if (opt->is_bom == FLAG_YES && opt->out_charset == CS_UTF8) out.append("\xEF\xBB\xBF", 3);
    int lines = 0;
    const struct {
        int32_t flag;
        bool types;
    } header[] = {{opt->is_header, false}, {opt->is_type_row, true}};
    for (const auto& h : header) {
        if (h.flag != FLAG_YES) continue;
        std::string line;
        header_line(opt, tbl, h.types, line);
        line += line_end(opt);
        out.append(line.data(), line.size());
        ++lines;
    }
    return lines;
}

void csv_format_row(const option* opt, const dump* dp, const table* tbl, const record* rec, text_buffer& out)
{
    append_values(opt, tbl, rec, out);
    if (dp->dump_type == 0 && tbl->is_long_taw) {
        out.append("\"%LONG_RAW%\"", 12);
    }
    for (int i = rec->column_ct; i < tbl->column_ct; ++i) {
        out.append("\"\"", 2);
        if (i < tbl->column_ct - 1) {
            out.append(opt->delimiter);
        }
    }
    if (opt->out_fp == stdout) {
        out.append('\n');
    } else {
        // At most two bytes: copied as they come, no length to look up a row.
        char* p = out.room(sizeof opt->record_end);
        for (const char* e = opt->record_end; *e != '\0'; ++e) *p++ = *e;
        out.use_to(p);
    }
}

int csv_write_row(option* opt, dump* dp, table* tbl, record* rec)
{
    text_buffer& out = run_output_buffer(opt);
    if (opt->row_ct == 0) {
        opt->row_ct += csv_format_header(opt, tbl, out);
    }
    csv_format_row(opt, dp, tbl, rec, out);
    ++opt->row_ct;
    return run_output_done(opt);
}

void bind_row_writer(option* opt)
{
    if (opt->out_method == OUT_METHOD_TEXT || opt->out_method == OUT_METHOD_TEXT_PER_TABLE) {
        opt->row_writer = csv_write_row;
    } else if (opt->out_method == OUT_METHOD_SQL) {
        opt->row_writer = sql_script_row;
        opt->output_end = sql_script_end;
    }
}
