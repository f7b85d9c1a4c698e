// The Data Pump flavour of the row buffer: entries of a 1-byte length, 0xFE and a
// big-endian 16-bit length, or 0xFF for NULL, with row-piece headers between pieces.
#include <cstdio>
#include <vector>

#include "datapump/export_filler.h"
#include "rows/row_end.h"
#include "rows/column_decoder.h"
#include "rows/row_output.h"
#include "values/value.h"

namespace {

struct pump_cursor {
    option* opt;
    dump* dp;
    table* tbl;
    const unsigned char* row;
    record* rec;
    int pos = 0;
    int end = 0;
    int d = 0;  // column index
    int k = 0;  // entries consumed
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

// Kept out of line and off the hot path: conversions run without an observer.
[[gnu::cold]] [[gnu::noinline]] int observe(const pump_cursor& c, int offset, int length, int more_offset,
                                            int more_length)
{
    return rows_observe_value(*c.out, c.d, c.row_number, offset, length - more_length, more_offset, more_length);
}

// Decodes `bytes` for column d and, while a column does not take them (LOB and XMLTYPE
// placeholders), for the columns after it. Sets *consumed as the decoder did. A value
// split over a header was joined: its last more_length bytes stood at more_offset.
int decode(pump_cursor& c, const unsigned char* bytes, int offset, int length, int* consumed, int more_offset = 0,
           int more_length = 0)
{
    int rc = e2c_parse_export_column(c.opt, c.dp, c.tbl, c.d, bytes, offset, length, c.rec, consumed);
    if (c.out != nullptr && rc == RTN_OK && *consumed != 0) rc = observe(c, offset, length, more_offset, more_length);
    ++c.d;
    return rc;
}

// The row-piece header at the position: last-piece flag, skipped bytes, the next
// piece's column count and whether its last value is split.
int header_part(pump_cursor& c, const char* step)
{
    dump* dp = c.dp;
    int fl = dp->filler_length;
    if (fl != 2 && fl != 4) {
        unsigned char h[4] = {};
        for (int i = 0; i < 4 && c.pos + i < c.end; ++i) h[i] = c.row[c.pos + i];
        std::snprintf(c.tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_record() %s invalid filler_length=%d [%02x %02x %02x %02x])",
                      step, fl, h[0], h[1], h[2], h[3]);
        return RTN_ERROR;
    }
    if (c.pos + fl > c.end) return format_error(c, "truncated row-piece header");
    int f = c.row[c.pos];
    int n = c.row[c.pos + fl - 1];
    if (fl == 4 ? f >= 20 : f > 3) dp->is_last255 = 0;
    c.pos += fl;
    if (f == 0 && dp->row_flag == 12) c.pos += n;
    dp->over255_ct += n - (dp->is_in_filler == 0 ? 1 : 0);
    dp->is_in_filler = (f & 1) != 0 ? 0 : -1;
    return RTN_OK;
}

// Reads a continuation's length after a header; 0xFF is no length at all.
int continuation_length(pump_cursor& c, int* length)
{
    if (c.pos >= c.end) return format_error(c, "missing continuation");
    if (c.row[c.pos] == 0xFF) {
        std::snprintf(c.tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_record() invalid null location)");
        return RTN_ERROR;
    }
    return entry_length(c, length);
}

// A value split over a header: first part, header, continuation, decoded as one.
int split_value(pump_cursor& c, int length)
{
    std::vector<unsigned char> joined(c.row + c.pos, c.row + c.pos + length);
    int offset = c.pos;
    c.pos += length;
    ++c.k;
    int more_at = 0;
    int more = 0;
    if (c.pos < c.end) {
        int rc = header_part(c, "step3");
        if (rc != RTN_OK) return rc;
        if ((rc = continuation_length(c, &more)) != RTN_OK) return rc;
        more_at = c.pos;
        joined.insert(joined.end(), c.row + c.pos, c.row + c.pos + more);
        c.pos += more;
    }
    int consumed = 0;
    do {
        int rc = decode(c, joined.data(), offset, static_cast<int>(joined.size()), &consumed, more_at, more);
        if (rc != RTN_OK) return rc;
    } while (consumed == 0 && !full(c) && c.d < c.tbl->column_ct);
    return RTN_OK;
}

// After a NULL closed a piece: the header that follows, and the continuation of a
// value split behind the NULL, which then replaces it.
int after_null_boundary(pump_cursor& c)
{
    dump* dp = c.dp;
    if (c.k + c.tbl->lob_column_ct >= c.tbl->column_ct || c.pos >= c.end) dp->is_last255 = 0;
    if (dp->is_last255 == 0) {
        c.done = true;
        return RTN_OK;
    }
    bool continued = dp->is_in_filler == 0;
    int rc = header_part(c, "step1");
    if (rc != RTN_OK || !continued) return rc;
    int length = 0;
    if (c.pos < c.end && c.row[c.pos] == 0xFF) {
        ++c.pos;
        return RTN_OK;
    }
    if ((rc = continuation_length(c, &length)) != RTN_OK) return rc;
    if (length > 0) {
        --c.rec->column_ct;
        --c.d;
        int consumed = 0;
        if ((rc = decode(c, c.row + c.pos, c.pos, length, &consumed)) != RTN_OK) return rc;
    }
    c.pos += length;
    return RTN_OK;
}

bool at_boundary(const pump_cursor& c) { return c.k >= c.dp->over255_ct && c.dp->is_over255 == 0; }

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
        ++c.k;
        return at_boundary(c) ? after_null_boundary(c) : RTN_OK;
    }
    if (at_boundary(c)) {
        int rc = header_part(c, "step2");
        if (rc != RTN_OK) return rc;
        if (c.pos >= c.end) {
            c.done = true;
            return RTN_OK;
        }
        if (c.row[c.pos] == 0xFF) {
            store_null(c);
            ++c.pos;
            ++c.k;
            return RTN_OK;
        }
    }
    pass_no_entry_columns(c);
    if (c.done) return RTN_OK;
    int start = c.pos;
    int length = 0;
    int rc = entry_length(c, &length);
    if (rc != RTN_OK) return rc;
    if (c.k >= c.dp->over255_ct - 1 && c.dp->is_in_filler == 0 && c.dp->is_over255 == 0) {
        return split_value(c, length);
    }
    int consumed = 0;
    if ((rc = decode(c, c.row + c.pos, c.pos, length, &consumed)) != RTN_OK) return rc;
    if (consumed != 0) {
        ++c.k;
        c.pos += length;
    } else {
        c.pos = start;  // the next column takes the same entry
    }
    if (at_boundary(c)) {
        if (c.k + c.tbl->lob_column_ct >= c.tbl->column_ct || c.pos >= c.end) c.dp->is_last255 = 0;
        if (c.dp->is_last255 == 0) {
            c.done = true;
            return RTN_OK;
        }
        return header_part(c, "step4");
    }
    return RTN_OK;
}

}  // namespace

int e2c_parse_pump_record(option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    rec->column_ct = 0;
    dp->over255_ct = dp->over255_1st_ct;
    dp->is_in_filler = dp->is_in_filler_1st;
    dp->is_last255 = -1;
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
            ++c.k;
            continue;
        }
        int rc = one_entry(c);
        if (rc != RTN_OK) return rc;
    }
    fill_missing_values(tbl, rec);
    return RTN_OK;
}
