// Row-piece headers and split-value continuations of Data Pump rows, read from the dump
// while the row is collected. Only values reach the row buffer: a value split over a
// header is joined again where its first part stands, so that a row of many pieces lies
// in the row buffer as a one-piece row does and the row parser never meets a header.
#include "datapump/export_filler.h"
#include "rows/row_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The row at a column boundary: its stream, and where the row's last value stands in
// the row buffer and ends in the dump.
struct piece_reader {
    byte_reader& r;
    table* tbl;
    dump* dp;
    row_pieces& pieces;
    unsigned char* row;
    int entry;          // row offset of the last value's length prefix
    int64_t value_end;  // dump offset just behind the last value's bytes
};

bool is_last_header(int f, int filler_length) { return filler_length == 4 ? f >= 20 : f > 3; }

int read_exactly(byte_reader& r, unsigned char* to, int n)
{
    return reader_read(r, to, static_cast<size_t>(n)) == static_cast<size_t>(n) ? RTN_OK : RTN_READ;
}

bool fits(const piece_reader& p, int at, int n)
{
    if (n <= ROW_BUFFER_SIZE - at) return true;
    std::snprintf(p.tbl->message, TABLE_MESSAGE_SIZE,
                  "ERROR: 内部処理エラー(e2c_parse_export_filler() row longer than %d bytes)", ROW_BUFFER_SIZE);
    return false;
}

// Reads n value bytes from the dump to row offset `at` (room checked); an observer hears
// where they lie.
int read_value_bytes(piece_reader& p, int at, int n)
{
    if (rows_observing(p.dp->rows)) rows_place(*p.dp->rows, at, p.r.pos, n);
    return read_exactly(p.r, p.row + at, n);
}

int too_long(const piece_reader& p, int length)
{
    std::snprintf(p.tbl->message, TABLE_MESSAGE_SIZE,
                  "ERROR: 内部処理エラー(e2c_parse_export_filler() col_len > VARCHAR_LEN col_len=%d)", length);
    return RTN_OVERFLOW;
}

// A value's length prefix in the row buffer, as in the dump: one byte, or 0xFE and two
// big-endian bytes.
int prefix_size(int length) { return length < 0xFE ? 1 : 3; }

void write_prefix(unsigned char* at, int length)
{
    if (length < 0xFE) {
        at[0] = static_cast<unsigned char>(length);
        return;
    }
    at[0] = 0xFE;
    at[1] = static_cast<unsigned char>(length >> 8);
    at[2] = static_cast<unsigned char>(length);
}

struct continuation {
    int length = 0;
    bool is_null = false;
};

// The continuation's length behind a header: 0xFE and a big-endian 16-bit length, 0xFF
// for none, or one byte.
int read_continuation_length(piece_reader& p, continuation* c)
{
    unsigned char b[2];
    int rc = read_exactly(p.r, b, 1);
    if (rc != RTN_OK) return rc;
    c->is_null = b[0] == 0xFF;
    c->length = c->is_null ? 0 : b[0];
    if (b[0] == 0xFE) {
        if ((rc = read_exactly(p.r, b, 2)) != RTN_OK) return rc;
        c->length = (b[0] << 8) | b[1];
    }
    return c->length > VARCHAR_LEN ? too_long(p, c->length) : RTN_OK;
}

// The row's last value goes on behind the header: the continuation is appended to it,
// its first part moved when the joined length needs a wider prefix.
int join(piece_reader& p, const continuation& c)
{
    dump* dp = p.dp;
    if (c.is_null) {
        std::snprintf(p.tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_record() invalid null location)");
        return RTN_ERROR;
    }
    const int old_prefix = p.row[p.entry] == 0xFE ? 3 : 1;
    const int first = dp->record_length - p.entry - old_prefix;
    const int joined = first + c.length;
    if (joined > VARCHAR_LEN) return too_long(p, joined);
    const int prefix = std::max(old_prefix, prefix_size(joined));
    if (!fits(p, p.entry, prefix + joined)) return RTN_OVERFLOW;
    if (prefix != old_prefix) {
        std::memmove(p.row + p.entry + prefix, p.row + p.entry + old_prefix, static_cast<size_t>(first));
        if (rows_observing(dp->rows)) {
            rows_place(*dp->rows, p.entry, 0, 0);  // forgets the first part's old place
            rows_place(*dp->rows, p.entry + prefix, p.value_end - first, first);
        }
    }
    write_prefix(p.row + p.entry, joined);
    int rc = read_value_bytes(p, p.entry + prefix + first, c.length);
    if (rc != RTN_OK) return rc;
    dp->record_length = p.entry + prefix + joined;
    return RTN_OK;
}

// A continuation behind a NULL stands in for it where a new piece goes on (an empty one
// leaves the NULL); behind the row's last ordinary column it is passed over.
int replace_null(piece_reader& p, const continuation& c, bool taken_over)
{
    if (c.length == 0) return RTN_OK;
    if (!taken_over) {
        return reader_skip(p.r, static_cast<size_t>(c.length)) == static_cast<size_t>(c.length) ? RTN_OK : RTN_READ;
    }
    const int prefix = prefix_size(c.length);
    if (!fits(p, p.entry, prefix + c.length)) return RTN_OVERFLOW;
    write_prefix(p.row + p.entry, c.length);
    int rc = read_value_bytes(p, p.entry + prefix, c.length);
    if (rc != RTN_OK) return rc;
    p.dp->record_length = p.entry + prefix + c.length;
    return RTN_OK;
}

int take_continuation(piece_reader& p, bool null_taken_over)
{
    continuation c;
    int rc = read_continuation_length(p, &c);
    if (rc != RTN_OK) return rc;
    if (p.row[p.entry] == 0xFF) return replace_null(p, c, null_taken_over);
    return join(p, c);
}

// A row-piece header: its first byte F and last byte N come back; the expected column
// counts grow by the piece's new columns. The header stays out of the row buffer.
int read_header(piece_reader& p, int* expected, int* f, int* n)
{
    row_pieces& pc = p.pieces;
    const int width = pc.header_width;
    if (width != 2 && width != 4) {
        std::snprintf(p.tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_filler() invalid filler_length=%d)", width);
        return RTN_ERROR;
    }
    unsigned char header[4];
    int rc = read_exactly(p.r, header, width);
    if (rc != RTN_OK) return rc;
    *f = header[0];
    *n = header[width - 1];
    if (is_last_header(*f, width)) pc.last = true;
    int added = *n - (pc.split ? 1 : 0);
    pc.piece_end += added;
    *expected += added;
    return RTN_OK;
}

// A header in the middle of the row: the next piece's columns follow.
int read_piece(piece_reader& p, int* expected, int row_flag, bool null_taken_over)
{
    dump* dp = p.dp;
    row_pieces& pc = p.pieces;
    int f = 0, n = 0;
    int rc = read_header(p, expected, &f, &n);
    if (rc != RTN_OK) return rc;
    if (n == 0) {
        pc.status = PIECE_ENDS_ROW;
        return RTN_OK;
    }
    if (f == 0 && row_flag == 12) {
        // The piece's n bytes hold no value of the row.
        if (reader_skip(p.r, static_cast<size_t>(n)) != static_cast<size_t>(n)) return RTN_READ;
        dp->col_ct += n;
        pc.status = PIECE_ENDS_ROW;
        return RTN_OK;
    }
    if (pc.split) {
        if ((rc = take_continuation(p, null_taken_over)) != RTN_OK) return rc;
        // The continuation was the piece's only column: the row is complete.
        if (pc.last && dp->col_ct >= pc.piece_end) {
            pc.status = PIECE_ENDS_ROW;
            return RTN_OK;
        }
    }
    pc.split = (f & 1) != 0;
    pc.status = PIECE_GOES_ON;
    return RTN_OK;
}

}  // namespace

int e2c_parse_export_filler(pump_stream& s)
{
    dump* dp = s.dp;
    table* tbl = s.tbl;
    row_pieces& pc = s.pieces;
    pc.status = PIECE_NONE;
    if (dp->col_ct < pc.piece_end || !pc.may_go_on) return RTN_OK;
    piece_reader p{s.r, tbl, dp, pc, s.row.data(), s.entry, s.r.pos};
    // No header has marked the last piece yet, and the row's last ordinary column is
    // not reached: a NULL split over the coming header is taken over by its continuation.
    const bool null_taken_over = !pc.last && dp->col_ct + tbl->lob_column_ct < tbl->column_ct;
    int ordinary = tbl->column_ct - tbl->lob_column_ct - (tbl->is_long_taw ? 1 : 0);
    if (dp->col_ct >= ordinary) pc.last = true;
    int rc = RTN_OK;
    if (!pc.last) {
        rc = read_piece(p, &s.row_columns, s.row_flag, null_taken_over);
    } else if (pc.split) {
        // The last ordinary value is split: its continuation closes the row.
        int f = 0, n = 0;
        rc = read_header(p, &s.row_columns, &f, &n);
        if (rc == RTN_OK) rc = take_continuation(p, null_taken_over);
        pc.status = PIECE_ENDS_ROW;
    }
    pc.piece_end = std::min(pc.piece_end, tbl->column_ct);
    s.row_columns = std::min(s.row_columns, tbl->column_ct);
    return rc;
}
