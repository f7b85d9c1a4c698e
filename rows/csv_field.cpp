#include "rows/csv_field.h"

#include <string>

#include "rows/csv_scan.h"
#include "rows/csv_text.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/charset_table.h"

namespace {

constexpr size_t KEPT_SCRATCH = size_t{1} << 20;  // the side buffer of converted values is kept up to this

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

// Converted, line breaks and quotes dealt with, into `text`.
void converted(const option* opt, int charset, std::string_view value, std::string& text)
{
    text.clear();
    if (opt->out_charset >= 0) {
        // Converted straight from the value: a set no table knows is copied, then loses
        // what UTF-8 cannot take.
        qln_convert_charset_append(charset, opt->out_charset, value, text);
        replace_unconvertible(charset, opt->out_charset, text);
        charset = opt->out_charset;
    } else {
        text.assign(value);
    }
    csv_replace_line_breaks(charset, opt->newline_char, text);
    csv_double_quotes(charset, text);
}

char* close_field(char* p, bool delimit, char delimiter)
{
    *p++ = '"';
    if (delimit) *p++ = delimiter;
    return p;
}

}  // namespace

csv_column_bytes csv_column_output(int out_charset, int column_charset)
{
    csv_column_bytes b;
    const bool keeps_all = out_charset < 0;
    b.same = keeps_all || column_charset == out_charset ||
             (qln_charset_ascii_compatible(out_charset) && qln_charset_ascii_compatible(column_charset));
    // Text that no conversion touches (Shift-JIS to itself may carry names to show) goes
    // out as it stands, whatever its bytes, unless quoting changes it.
    b.unconverted = keeps_all || (column_charset == out_charset && out_charset != CS_SJIS);
    return b;
}

void csv_put_converted(const option* opt, int charset, std::string_view text, bool measured, size_t readable,
                       bool delimit, text_buffer& out)
{
    // Text of a single-byte set with no byte that quoting changes: converted straight
    // into the output (its ASCII stays, so no such byte appears).
    if (measured && opt->out_charset == CS_UTF8 && !csv_has_quoting(text.data(), text.size(), readable)) {
        char* p = out.room(3 * text.size() + 4 + 3);
        size_t replaced = 0;
        const long written = qln_convert_charset_put_utf8(charset, text, p + 1, &replaced);
        if (written >= 0) {
            if (replaced != 0) qln_count_replaced_value();
            *p = '"';
            out.use_to(close_field(p + 1 + written, delimit, opt->delimiter));
            return;
        }
    }
    // Kept between values and rows so that a converted value allocates nothing; one
    // that a long text widened is let go.
    thread_local std::string side;
    converted(opt, charset, text, side);
    char* p = out.room(side.size() + 3);
    *p++ = '"';
    std::memcpy(p, side.data(), side.size());
    out.use_to(close_field(p + side.size(), delimit, opt->delimiter));
    if (side.capacity() > KEPT_SCRATCH) std::string().swap(side);
}
