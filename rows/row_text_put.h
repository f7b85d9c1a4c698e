// What the readers' cutting loops call for each value of a row on the direct way
// (rows/row_text.h). A loop makes room once for the row's longest line (line_room) and
// writes through a plain pointer, so that no value checks the buffer again: each call
// writes the field and a delimiter at `p` (the line's end takes the last one back) and returns
// the place after them, or null for a row the direct way leaves. Only a value that
// must be converted goes through the buffer itself.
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
#include "values/timestamp_text.h"

namespace row_text {

// The most a field takes beyond its stored bytes: a NUMBER or DATE text, or a text's
// last piece of sixteen, with its quotes and delimiter.
constexpr size_t FIELD_ROOM = VALUE_TEXT_SIZE + 24;

// Room for the rest of a line: `bytes` stored bytes in `fields` fields and the line end.
inline size_t line_room(size_t bytes, size_t fields)
{
    return bytes + fields * FIELD_ROOM + sizeof(option::record_end);
}

inline char* put_empty(char* p, char delimiter)
{
    *p = delimiter;
    return p + 1;
}

inline char* close_field(char* p, char delimiter)
{
    p[0] = '"';
    p[1] = delimiter;
    return p + 2;
}

// The line so far is the buffer's: for a value converted through it.
[[gnu::noinline]] inline char* put_converted(const text_column& c, const option* opt, const char* text, size_t n,
                                             size_t readable, char* p, text_buffer& out, size_t rest)
{
    out.use_to(p);
    csv_put_converted(opt, c.charset, std::string_view(text, n), true, readable, true, out);
    return out.room(rest);
}

// A text of n bytes (1 to ROW_TEXT_LONGEST), of which `readable` bytes on may be read.
[[gnu::noinline]] inline char* put_text(const text_column& c, const option* opt, const char* text, size_t n,
                                        size_t readable, char delimiter, char* p, text_buffer& out,
                                        size_t rest)
{
    const bool plain = c.unconverted ? csv_copy_plain_within<true>(text, n, readable, p + 1)
                                     : csv_copy_plain_within<false>(text, n, readable, p + 1);
    if (!plain) return put_converted(c, opt, text, n, readable, p, out, rest);
    *p = '"';
    return close_field(p + 1 + n, delimiter);
}

// One value of column c: `length` bytes at `data`, `readable` bytes on readable and
// `behind` bytes before it. `rest` is the room the line may still need after a
// converted value.
[[gnu::always_inline]] inline char* put_value(const text_column& c, const option* opt, const unsigned char* data,
                                              int length, size_t readable, size_t behind, char delimiter,
                                              char* p, text_buffer& out, size_t rest)
{
    switch (c.way) {
    case text_way::varying:
    case text_way::fixed: {
        if (length > ROW_TEXT_LONGEST) return nullptr;
        const char* text = reinterpret_cast<const char*>(data);
        const auto whole = static_cast<size_t>(length);
        // Most texts hold no terminator and nothing to quote or convert: copied whole
        // and looked at in one pass, else taken again the long way.
        if (c.whole && length > 0) {
            const bool plain = c.unconverted ? csv_copy_plain_unended<true>(text, whole, readable, behind, p + 1)
                                             : csv_copy_plain_unended<false>(text, whole, readable, behind, p + 1);
            if (plain) {
                *p = '"';
                return close_field(p + 1 + whole, delimiter);
            }
        }
        const size_t n = c.way == text_way::varying ? column_text_length(c.charset, data, length)
                                                    : fixed_text_length(c.charset, c.length, data, length);
        if (n == 0) return put_empty(p, delimiter);
        return put_text(c, opt, text, n, readable, delimiter, p, out, rest);
    }
    case text_way::number: {
        if (length == 0) return put_empty(p, delimiter);
        if (length > NUMBER_MAX_BYTES) return nullptr;
        int n = number_text_put_plain(data, length, p + 1);
        if (n <= 0) n = number_text_put(data, length, p + 1, nullptr);
        if (n <= 0) return n < 0 ? nullptr : put_empty(p, delimiter);
        *p = '"';
        return close_field(p + 1 + n, delimiter);
    }
    case text_way::date: {
        if (length < DATE_BYTES) return put_empty(p, delimiter);
        if (length > DATE_BYTES) return nullptr;
        // The plan takes no custom format.
        size_t n = date_text_put_fixed(data, opt->date_format, p + 1);
        if (n == 0) n = date_text_put(opt, data, p + 1);
        if (n == 0) return put_empty(p, delimiter);
        *p = '"';
        return close_field(p + 1 + n, delimiter);
    }
    case text_way::timestamp: {
        if (length == 0) return put_empty(p, delimiter);
        const size_t n = timestamp_text_of(data, length, p + 1);
        if (n == 0) return nullptr;  // the parser reports it
        *p = '"';
        return close_field(p + 1 + n, delimiter);
    }
    }
    return nullptr;
}

// Empty fields for the columns [from, columns) a row leaves out, and the line's end:
// CR LF (the options' record_end) in files, a line feed on standard output.
inline char* end_line(const row_text_plan& plan, const option* opt, int from, int columns, char delimiter, char* p)
{
    for (int d = from; d < columns; ++d) p = put_empty(p, delimiter);
    --p;  // the last field's delimiter
    if (opt->out->stream == stdout) {
        *p++ = '\n';
        return p;
    }
    std::memcpy(p, opt->record_end, 2);
    return p + plan.record_end_length;
}

// Leaves `out` as it was when the row began.
inline bool decline(text_buffer& out, size_t row_start)
{
    out.use_to(out.data() + row_start);
    return false;
}

// A row's line as a reader's cutting loop writes it: the plan's pieces at hand, the
// writing place, and where the line began, so that a row the loop leaves is taken back
// whole. `room` is made once, for the longest line the row may make.
struct line {
    const row_text_plan& plan;
    const option* opt;
    text_buffer& out;
    const text_column* kinds;
    size_t begin;
    int columns;
    char delimiter;
    char* p;

    line(const row_text_plan& pl, const option* o, text_buffer& b, size_t room)
        : plan(pl), opt(o), out(b), kinds(pl.columns.data()), begin(b.size()),
          columns(static_cast<int>(pl.columns.size())), delimiter(pl.delimiter), p(b.room(room))
    {
    }
    void empty() { p = put_empty(p, delimiter); }
    // Column d's value (see put_value): false for a row the loop must leave.
    [[gnu::always_inline]] bool value(int d, const unsigned char* data, int length, size_t readable, size_t behind,
                                      size_t rest)
    {
        p = put_value(kinds[d], opt, data, length, readable, behind, delimiter, p, out, rest);
        return p != nullptr;
    }
    // Column d's value of `length` bytes at `pos` in a row of `end` bytes held whole:
    // false for a value past the row's end too.
    [[gnu::always_inline]] bool value_within(int d, const unsigned char* row, int pos, int length, int end)
    {
        if (length > end - pos) return false;
        const auto readable = static_cast<size_t>(end - pos);
        return value(d, row + pos, length, readable, static_cast<size_t>(pos),
                     line_room(readable, static_cast<size_t>(columns - d)));
    }
    bool leave() { return decline(out, begin); }
    // Empty fields for the columns from `from` on, and the line's end.
    void end(int from) { out.use_to(end_line(plan, opt, from, columns, delimiter, p)); }
};

}  // namespace row_text
