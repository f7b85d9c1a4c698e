// The Data Pump flavour of the row buffer: entries of a 1-byte length, 0xFE and a
// big-endian 16-bit length, or 0xFF for NULL. Row-piece headers never reach it: the
// row stream reads them and joins values split over them.
#include <algorithm>
#include <cstdio>

#include "datapump/export_filler.h"
#include "datapump/expdp_skim.h"
#include "rows/row_end.h"
#include "rows/column_decoder.h"
#include "rows/row_output.h"
#include "rows/row_text_run.h"
#include "values/value.h"

namespace {

struct pump_cursor {
    const option* opt;
    dump* dp;
    table* tbl;
    const unsigned char* row;
    record* rec;
    int pos = 0;
    int end = 0;
    int d = 0;  // column index
    bool done = false;
    row_output* out = nullptr;  // the value observer's link, null when none observes
    uint64_t row_number = 0;
};

bool has_no_entry(int type)
{
    return type == COL_BLOB || type == COL_CLOB || type == COL_NCLOB || type == COL_LONG_RAW ||
           type == COL_NOT_SUPPORT;
}

bool full(const pump_cursor& c) { return c.rec->column_ct >= c.tbl->column_ct; }

void store_null(pump_cursor& c)
{
    value* v = &c.rec->values[c.rec->column_ct];
    value_set_null(v);
    if (c.opt->out_method == OUT_METHOD_EXCEL && c.opt->is_thumbnail == FLAG_YES) {
        v->type = c.tbl->columns[c.d].type;
    }
    ++c.rec->column_ct;
    ++c.d;
}

int format_error(pump_cursor& c, const char* what)
{
    std::snprintf(c.tbl->message, TABLE_MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_parse_export_record() %s idx=%d)",
                  what, c.pos);
    return RTN_FORMAT;
}

// Reads an entry's length at the position (not 0xFF) and moves past it.
int entry_length(pump_cursor& c, int* length)
{
    int b = c.row[c.pos];
    if (b == 0xFE) {
        if (c.pos + 3 > c.end) return format_error(c, "truncated length");
        *length = (c.row[c.pos + 1] << 8) | c.row[c.pos + 2];
        c.pos += 3;
    } else {
        *length = b;
        c.pos += 1;
    }
    if (*length > c.end - c.pos) return format_error(c, "length beyond row");
    return RTN_OK;
}

// Kept out of line and off the hot path: conversions run without an observer. A value
// joined over a row-piece header lies in two places of the dump; the row buffer's map
// of places tells them apart.
[[gnu::cold]] [[gnu::noinline]] int observe(const pump_cursor& c, int offset, int length)
{
    return rows_observe_value(*c.out, c.d, c.row_number, offset, length, 0, 0);
}

// LOB columns have no entry of their own: the entry at hand belongs to the next
// column that has one, NULLs included.
void pass_no_entry_columns(pump_cursor& c)
{
    while (c.d < c.tbl->column_ct && has_no_entry(c.tbl->columns[c.d].type) && !full(c)) store_null(c);
    if (full(c) || c.d >= c.tbl->column_ct) c.done = true;
}

int one_entry(pump_cursor& c)
{
    pass_no_entry_columns(c);
    if (c.done) return RTN_OK;
    if (c.row[c.pos] == 0xFF) {
        store_null(c);
        ++c.pos;
        return RTN_OK;
    }
    int start = c.pos;
    int length = 0;
    int rc = entry_length(c, &length);
    if (rc != RTN_OK) return rc;
    int consumed = 0;
    rc = e2c_parse_export_column(c.opt, c.dp, c.tbl, c.d, c.row + c.pos, c.pos, length, c.rec, &consumed);
    if (c.out != nullptr && rc == RTN_OK && consumed != 0) rc = observe(c, c.pos, length);
    ++c.d;
    if (rc != RTN_OK) return rc;
    // A column that takes no entry (LOB and XMLTYPE placeholders) leaves it to the next.
    c.pos = consumed != 0 ? c.pos + length : start;
    return RTN_OK;
}

// A one-piece row (flag, length, column count, then the values) at `at` in the read
// buffer, cut while its length bytes are read as expdp_skim_row reads them; false with
// `out` untouched for whatever that skim or the direct way would not take. Lengths are
// compared with `longest` (row_text::longest_row), and near the buffer's end with the
// bytes left too.
template <bool near_end>
bool cut_pump_row(const uint32_t* longest, const row_text_plan& plan, const option* opt, const row_text_source& src,
                  size_t at, text_buffer& out, row_text_cut* cut)
{
    const unsigned char* row = src.buf + at;
    const size_t readable = src.len - at;
    if (readable < 5 || !expdp_one_piece_flag(row[0]) || row[3] == 0) return false;
    const int columns = static_cast<int>(plan.columns.size());
    const int values = std::min(static_cast<int>(row[3]), columns);
    row_text::line line(plan, opt, out, row_text::rest_room(readable, columns));
    size_t pos = 4;
    // The plan takes no LOB column: every column has an entry of its own.
    for (int d = 0; d < values; ++d) {
        if (near_end && pos >= readable) return line.leave();
        const unsigned b = row[pos];
        if (b == 0xFF) {
            line.empty();
            ++pos;
            continue;
        }
        size_t length = b;
        if (b == 0xFE) {
            // FE FF is read as NULL by the cut of a row held whole: left to it.
            if ((near_end && readable - pos < 3) || row[pos + 1] == 0xFF) return line.leave();
            length = static_cast<size_t>((row[pos + 1] << 8) | row[pos + 2]);
            pos += 3;
        } else if (b == 0) {
            return line.leave();
        } else {
            pos += 1;
        }
        if (length > longest[d] || (near_end && length > readable - pos)) return line.leave();
        if (!line.value(d, row + pos, static_cast<int>(length), readable - pos, at + pos,
                        row_text::rest_room(readable - pos, columns - d))) {
            return line.leave();
        }
        pos += length;
    }
    line.end(values);
    cut->consumed = pos;
    cut->values_at = 4;
    cut->length = static_cast<int32_t>(pos - 4);
    cut->values = values;
    return true;
}

}  // namespace

int e2c_parse_pump_record(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    rec->column_ct = 0;
    pump_cursor c{opt, dp, tbl, row, rec};
    c.end = dp->record_length;
    if (rows_observing(dp->rows)) {
        c.out = dp->rows;
        c.row_number = tbl->record_ct + 1;
    }
    while (!c.done && c.d < tbl->column_ct && c.pos < c.end && !full(c)) {
        rec->values[rec->column_ct].text[0] = '\0';
        if (c.pos + 1 < c.end && row[c.pos] == 0xFE && row[c.pos + 1] == 0xFF) {
            pass_no_entry_columns(c);
            if (c.done) break;
            store_null(c);
            c.pos += 2;
            continue;
        }
        int rc = one_entry(c);
        if (rc != RTN_OK) return rc;
    }
    fill_missing_values(tbl, rec);
    return RTN_OK;
}

bool e2c_text_pump_record(const row_text_plan& plan, const option* opt, const dump* dp, const table* tbl,
                          const unsigned char* row, text_buffer& out)
{
    (void)tbl;
    const int end = dp->record_length;
    row_text::line line(plan, opt, out,
                        row_text::line_room(static_cast<size_t>(end), static_cast<size_t>(plan.columns.size())));
    int pos = 0;
    int d = 0;
    // The plan takes no LOB column: every column has an entry of its own.
    while (d < line.columns && pos < end) {
        const int b = row[pos];
        if (b == 0xFF || (b == 0xFE && pos + 1 < end && row[pos + 1] == 0xFF)) {
            line.empty();
            pos += b == 0xFF ? 1 : 2;
            ++d;
            continue;
        }
        int length = b;
        if (b == 0xFE) {
            if (pos + 3 > end) return line.leave();
            length = (row[pos + 1] << 8) | row[pos + 2];
            pos += 3;
        } else {
            pos += 1;
        }
        if (!line.value_within(d, row, pos, length, end)) return line.leave();
        pos += length;
        ++d;
    }
    line.end(d);
    return true;
}

size_t e2c_text_pump_rows(row_output& rows, const option* opt, dump* dp, table* tbl, const row_text_source& src,
                          record* rec, row_text_cut* last, int* rc)
{
    // The direct way's limits in one comparison a value: up to three length bytes and a
    // value a column, and the row's header.
    uint32_t longest[MAX_COLUMNS];
    if (rows.text.columns.size() > MAX_COLUMNS) return 0;
    const size_t most = row_text::longest_row(rows.text, nullptr, 0xFFFF, 3, 4, longest);
    return rows_text_run(rows, opt, dp, tbl, src, rec, last, rc, most, [&longest](auto near_end, auto&&... a) {
        return cut_pump_row<decltype(near_end)::value>(longest, a...);
    });
}
