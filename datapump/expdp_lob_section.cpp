// The LOB section of a Data Pump row: chunk headers, chunks to the LOB file buffer, and
// the look at the byte after a chunk that tells whether it was its value's last.
#include <cstdio>

#include "rows/lob_values.h"
#include "core/step_debugger.h"
#include "core/trace_lines.h"
#include "datapump/expdp_stream.h"
#include "rows/row_output.h"

namespace {

// A LOB column is complete (or empty): the next LOB column, or the row's end.
int after_lob(pump_stream& s)
{
    dump* dp = s.dp;
    // All LOB values read: the row is complete even when the last was empty.
    if (dp->is_end_lob || dp->lob_col_ct >= s.lob_total) {
        dp->lob_col_ct = 0;
        return expdp_end_record(s);
    }
    dp->data_step = PUMP_CHUNK_HEADER;
    dp->is_last_chunk = 0;
    return RTN_OK;
}

// Tells the observer a chunk read from `at`. The reader's LOB count runs on over the
// LOB values of a row when a value ends without its last-chunk mark, so each value's
// offsets are taken from where its first chunk stood.
[[gnu::cold]] [[gnu::noinline]] int observe_chunk(pump_stream& s, int64_t at, int length)
{
    const dump* dp = s.dp;
    const uint64_t row = s.tbl->record_ct + 1;
    if (row != s.lob_row || dp->lob_col_ct != s.lob_ordinal || dp->lob_length < s.lob_start) {
        s.lob_row = row;
        s.lob_ordinal = dp->lob_col_ct;
        s.lob_start = dp->lob_length;
    }
    const size_t ordinal = static_cast<size_t>(dp->lob_col_ct);
    const int column = ordinal < s.lob_columns.size() ? s.lob_columns[ordinal] : -1;
    return rows_observe_lob(*dp->rows, column, row, dp->lob_length - s.lob_start, at, length);
}

// Keeps a chunk's bytes for a sink that shows LOB values (workbook thumbnails).
[[gnu::cold]] [[gnu::noinline]] void keep_chunk(pump_stream& s, int length)
{
    const size_t ordinal = static_cast<size_t>(s.dp->lob_col_ct);
    const int column = ordinal < s.lob_columns.size() ? s.lob_columns[ordinal] : -1;
    row_lobs_take(s.dp->rows->lobs, column, s.chunk.data(), length);
}

// A chunk of `length` bytes: to the LOB file's buffer, then a look at the next header
// byte tells whether this was the value's last chunk.
int read_chunk(pump_stream& s, int length)
{
    dump* dp = s.dp;
    const int64_t at = s.r.pos;
    if (reader_read(s.r, s.chunk.data(), static_cast<size_t>(length)) != static_cast<size_t>(length)) {
        return RTN_READ;
    }
    if (rows_observing(dp->rows)) {
        int told = observe_chunk(s, at, length);
        if (told != RTN_OK) return told;
    }
    if (rows_want_lobs(dp->rows)) {
        keep_chunk(s, length);
    }
    int rc = e2c_load_lob(s.opt, dp->lob_col_ct, s.chunk.data(), length);
    if (rc != RTN_OK) {
        std::snprintf(s.opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_load_lob() rc=%d)", rc);
        return rc;
    }
    if (s.r.at == s.r.len && !reader_fill(s.r)) return RTN_READ;
    int next = s.r.buf[s.r.at];
    if (next == 1 || next == 8 || next == 9 || next == 12 || next == 0xFE || next == 0xFF) {
        dp->is_last_chunk = 1;
    } else if (next >= 2 && next <= 6) {
        dp->is_last_chunk = 0;
    }
    dp->lob_length += length;
    dp->data_step = PUMP_CHUNK_HEADER;
    return RTN_OK;
}

// A new row begins right after a LOB value.
int row_after_lob(pump_stream& s, int b)
{
    dump* dp = s.dp;
    dp->is_end_record = 1;
    dp->lob_col_ct = 0;
    dp->lob_length = 0;
    int rc = expdp_end_record(s);
    if (rc != RTN_OK && rc != RTN_RESTART_ROW) return rc;
    s.row_flag = b;
    dp->is_column_num = 1;
    s.rows_begun = true;
    if (b == 12) {
        dp->is_exists_lob = s.has_lobs ? PUMP_LOBS_FOLLOW : PUMP_NO_LOBS;
        s.pieces.may_go_on = false;
        s.pieces.split = false;
        s.single_chunk = true;
    } else {
        dp->is_exists_lob = PUMP_LOBS_UNCOUNTED;  // as for a row header 8 or 9 met between rows
        s.pieces.may_go_on = true;
        s.pieces.split = b == 9;
        s.pieces.header_width = 2;
        s.single_chunk = false;
    }
    dp->step = PUMP_ROW_HEADER;
    dp->data_step = PUMP_START;
    return RTN_OK;
}

// The step debugger's "r": the table's data ends here, as if it had run out.
int break_point(pump_stream& s, int line)
{
    if (e2c_break_point(s.opt, "e2c_parse_expdp_data", line) == BREAK_RETURN) s.end_of_table = true;
    return RTN_OK;
}

int chunk_header(pump_stream& s, int b)
{
    dump* dp = s.dp;
    trace_line(s.opt, "chunk header=%d lob_col_ct=%d lob_length=%d is_last_chunk=%d\n", b, dp->lob_col_ct,
               dp->lob_length, dp->is_last_chunk);
    if (b == 8 || b == 9 || b == 12 || b == 0xFE || b == 0xFF) e2c_end_of_lob(s.opt, dp, s.tbl);
    if (b <= 6) {
        dp->data_step = PUMP_CHUNK_KIND;
        if (b == 0) {
            dp->is_last_chunk = 1;
            return break_point(s, 2644);
        }
        return RTN_OK;
    }
    if (b == 8 || b == 9 || b == 12) return row_after_lob(s, b);
    if (b == 0xFE) {
        dp->data_step = PUMP_CHUNK_LENGTH_HIGH;
        if (s.single_chunk) {
            dp->is_last_chunk = 1;
            return break_point(s, 2806);
        }
        return RTN_OK;
    }
    if (b == 0xFF) {
        ++dp->col_ct;
        ++dp->lob_col_ct;
        return after_lob(s);
    }
    dp->is_end_lob = 1;
    dp->is_last_chunk = 1;
    return read_chunk(s, b);
}

}  // namespace

void expdp_enter_lob_section(pump_stream& s)
{
    dump* dp = s.dp;
    const table* tbl = s.tbl;
    int ordinary = tbl->column_ct - tbl->lob_column_ct;
    dp->is_end_record = 0;
    dp->is_last_chunk = 0;
    bool in_row = (tbl->is_long_taw == 0 || dp->col_ct < ordinary - 1) && dp->col_ct < ordinary;
    dp->data_step = in_row ? PUMP_IN_ROW_LOB : PUMP_CHUNK_HEADER;
}

int expdp_lob_byte(pump_stream& s, int b)
{
    dump* dp = s.dp;
    switch (dp->data_step) {
    case PUMP_IN_ROW_LOB:
        if (b == 0) {
            unsigned char zero = 0;
            dp->data_step = PUMP_IN_ROW_LOB_LENGTH;
            return expdp_append_row(s, &zero, 1);
        }
        dp->step = PUMP_RESTART_ROW;
        dp->data_step = PUMP_START;
        return expdp_end_record(s);
    case PUMP_IN_ROW_LOB_LENGTH:
        if (reader_skip(s.r, static_cast<size_t>(b)) != static_cast<size_t>(b)) return RTN_READ;
        dp->data_step = PUMP_IN_ROW_LOB;
        return RTN_OK;
    case PUMP_CHUNK_HEADER:
        return chunk_header(s, b);
    case PUMP_CHUNK_KIND:
        dp->data_step = PUMP_CHUNK_LENGTH;
        if (b == 0) {
            s.end_of_table = true;
            return expdp_end_record(s);
        }
        if (b == 4 || b == 5) dp->is_last_chunk = 0;
        return RTN_OK;
    case PUMP_CHUNK_LENGTH:
        if (b == 0 || b == 0xFF) {
            e2c_end_of_lob(s.opt, dp, s.tbl);
            ++dp->col_ct;
            ++dp->lob_col_ct;
            return after_lob(s);
        }
        if (b == 0xFE) {
            e2c_end_of_lob(s.opt, dp, s.tbl);
            dp->data_step = PUMP_CHUNK_LENGTH_HIGH;
            return RTN_OK;
        }
        dp->is_last_chunk = 1;
        return read_chunk(s, b);
    case PUMP_CHUNK_LENGTH_HIGH:
        s.hi = b;
        dp->data_step = PUMP_CHUNK_LENGTH_LOW;
        return RTN_OK;
    case PUMP_CHUNK_LENGTH_LOW:
        return read_chunk(s, (s.hi << 8) | b);
    default:
        dp->data_step = PUMP_CHUNK_HEADER;
        return RTN_OK;
    }
}
