#include "writers/csv_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/run_output.h"
#include "rows/csv_field.h"
#include "rows/csv_scan.h"
#include "rows/row_text.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/charset_table.h"
#include "values/value.h"
#include "writers/sql_script.h"

namespace {

constexpr int32_t LONGEST_WRITTEN = CSV_LONGEST_WRITTEN;
constexpr size_t SHORT_COPY = 32;  // texts up to this long are copied as one fixed-size piece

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

// Files get CR LF; standard output, which the console translates, a line feed.
const char* line_end(const option* opt)
{
    return opt->out->stream == stdout ? "\n" : opt->record_end;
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

// Whether a column's values may go out as they stand: the columns of a row mostly
// share one set, so the answer for the last one asked is kept.
struct output_charset {
    int charset;
    int asked = INT32_MIN;
    csv_column_bytes bytes;
    explicit output_charset(const option* opt) : charset(opt->out_charset) {}
    const csv_column_bytes& of(int column_charset)
    {
        if (column_charset != asked) {
            asked = column_charset;
            bytes = csv_column_output(charset, column_charset);
        }
        return bytes;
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
        const csv_column_bytes& bytes = output.of(charset);
        if (v.length > 0 && v.length < LONGEST_WRITTEN && bytes.same) {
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
                plain = bytes.unconverted ? csv_copy_plain<true>(v.text, n, p) : csv_copy_plain<false>(v.text, n, p);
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
        const bool measured = v.length > 0 && v.length < LONGEST_WRITTEN;
        csv_put_converted(opt, charset, value_text(v), measured, readable, i < last_column, out);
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
    if (opt->out->stream == stdout) {
        out.append('\n');
    } else {
        // At most two bytes: copied as they come, no length to look up a row.
        char* p = out.room(sizeof opt->record_end);
        for (const char* e = opt->record_end; *e != '\0'; ++e) *p++ = *e;
        out.use_to(p);
    }
}

int csv_write_row(const option* opt, dump* dp, table* tbl, record* rec)
{
    text_buffer& out = run_output_buffer(opt);
    if (opt->out->row_ct == 0) {
        opt->out->row_ct += csv_format_header(opt, tbl, out);
    }
    csv_format_row(opt, dp, tbl, rec, out);
    ++opt->out->row_ct;
    return run_output_done(opt);
}

void bind_row_writer(const option* opt)
{
    // Rows may then be cut straight into this writer's lines (rows/row_text.h).
    rows_text_writer(csv_write_row);
    if (opt->out_method == OUT_METHOD_TEXT || opt->out_method == OUT_METHOD_TEXT_PER_TABLE) {
        opt->out->row_writer = csv_write_row;
    } else if (opt->out_method == OUT_METHOD_SQL) {
        opt->out->row_writer = sql_script_row;
        opt->out->output_end = sql_script_end;
    }
}
