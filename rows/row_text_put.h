// What the readers' cutting loops call for each value of a row on the direct way
// (rows/row_text.h): each appends the field and its delimiter (none after the last
// column), or returns false for a row the direct way leaves.
#pragma once

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/text_buffer.h"
#include "rows/column_decoder.h"
#include "rows/csv_field.h"
#include "rows/csv_scan.h"
#include "rows/row_text.h"
#include "values/date_text.h"
#include "values/decimal_text.h"
#include "values/number_text.h"

namespace row_text {

inline void empty_field(const row_text_plan& plan, bool last, text_buffer& out)
{
    if (!last) out.append(plan.delimiter);
}

// A text of n bytes (1 to ROW_TEXT_LONGEST), of which `readable` bytes on may be read.
inline void put_text(const row_text_plan& plan, const text_column& c, const option* opt, const unsigned char* data,
                     size_t n, size_t readable, bool last, text_buffer& out)
{
    const char* text = reinterpret_cast<const char*>(data);
    const size_t pieces = (n + 15) & ~static_cast<size_t>(15);
    char* p = out.room(pieces + 3);
    *p++ = '"';
    bool plain;
    if (pieces <= readable) {
        plain = c.unconverted ? csv_copy_plain<true>(text, n, p) : csv_copy_plain<false>(text, n, p);
    } else {
        plain = c.unconverted ? !csv_has_quoting(text, n, readable) : !csv_has_special(text, n, readable);
        if (plain) std::memcpy(p, text, n);
    }
    if (plain) {
        p += n;
        *p++ = '"';
        if (!last) *p++ = plan.delimiter;
        out.use_to(p);
        return;
    }
    csv_put_converted(opt, c.charset, std::string_view(text, n), true, readable, !last, out);
}

// Closes a field whose text `p` points past.
inline void close_field(const row_text_plan& plan, char* p, bool last, text_buffer& out)
{
    *p++ = '"';
    if (!last) *p++ = plan.delimiter;
    out.use_to(p);
}

// One value of column c: `length` bytes at `data`, `readable` bytes on readable.
inline bool put_value(const row_text_plan& plan, const text_column& c, const option* opt, const unsigned char* data,
                      int length, size_t readable, bool last, text_buffer& out)
{
    switch (c.way) {
    case text_way::varying:
    case text_way::fixed: {
        if (length > ROW_TEXT_LONGEST) return false;
        const size_t n = c.way == text_way::varying ? column_text_length(c.charset, data, length)
                                                    : fixed_text_length(c.charset, c.length, data, length);
        if (n == 0) {
            empty_field(plan, last, out);
            return true;
        }
        put_text(plan, c, opt, data, n, readable, last, out);
        return true;
    }
    case text_way::number: {
        if (length == 0) {
            empty_field(plan, last, out);
            return true;
        }
        if (length > NUMBER_MAX_BYTES) return false;
        char* p = out.room(DECIMAL_TEXT_MAX + 3);
        const int n = number_text_put(data, length, p + 1, nullptr);
        if (n <= 0) {
            if (n < 0) return false;
            empty_field(plan, last, out);
            return true;
        }
        *p = '"';
        close_field(plan, p + 1 + n, last, out);
        return true;
    }
    case text_way::date: {
        if (length < DATE_BYTES) {
            empty_field(plan, last, out);
            return true;
        }
        if (length > DATE_BYTES) return false;
        char* p = out.room(VALUE_TEXT_SIZE + 3);
        const size_t n = date_text_put(opt, data, p + 1);
        if (n == 0) {
            empty_field(plan, last, out);
            return true;
        }
        *p = '"';
        close_field(plan, p + 1 + n, last, out);
        return true;
    }
    }
    return false;
}

// Empty fields for the columns [from, column count) a row leaves out, and the line's end:
// CR LF (the options' record_end) in files, a line feed on standard output.
inline void end_line(const row_text_plan& plan, const option* opt, int from, text_buffer& out)
{
    const int columns = static_cast<int>(plan.columns.size());
    for (int d = from; d < columns; ++d) empty_field(plan, d == columns - 1, out);
    if (opt->out_fp == stdout) {
        out.append('\n');
        return;
    }
    char* p = out.room(sizeof opt->record_end);
    for (const char* e = opt->record_end; *e != '\0'; ++e) *p++ = *e;
    out.use_to(p);
}

// Leaves `out` as it was when the row began.
inline bool decline(text_buffer& out, size_t row_start)
{
    out.use_to(out.data() + row_start);
    return false;
}

}  // namespace row_text
