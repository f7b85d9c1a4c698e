// Row-piece headers and split-value continuations of Data Pump rows, copied from the
// dump into the row buffer while the row is collected.
#include "datapump/export_filler.h"
#include "rows/row_output.h"

#include <algorithm>
#include <cstdio>

namespace {

bool is_last_header(int f, int filler_length) { return filler_length == 4 ? f >= 20 : f > 3; }

int append(byte_reader& r, table* tbl, dump* dp, unsigned char* row, int n)
{
    if (n > ROW_BUFFER_SIZE - dp->record_length) {
        std::snprintf(tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_filler() row longer than %d bytes)", ROW_BUFFER_SIZE);
        return RTN_OVERFLOW;
    }
    if (rows_observing(dp->rows)) {
        rows_place(*dp->rows, dp->record_length, r.pos, n);
    }
    if (reader_read(r, row + dp->record_length, static_cast<size_t>(n)) != static_cast<size_t>(n)) {
        return RTN_READ;
    }
    dp->record_length += n;
    return RTN_OK;
}

// The continuation of a split value: its length (0xFE and a big-endian 16-bit length,
// 0xFF for none, or one byte) and its bytes.
int read_continuation(byte_reader& r, table* tbl, dump* dp, unsigned char* row)
{
    int rc = append(r, tbl, dp, row, 1);
    if (rc != RTN_OK) return rc;
    int b = row[dp->record_length - 1];
    int length = b;
    if (b == 0xFE) {
        if ((rc = append(r, tbl, dp, row, 2)) != RTN_OK) return rc;
        length = (row[dp->record_length - 2] << 8) | row[dp->record_length - 1];
    } else if (b == 0xFF) {
        length = 0;
    }
    if (length > VARCHAR_LEN) {
        std::snprintf(tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_filler() col_len > VARCHAR_LEN col_len=%d)", length);
        return RTN_OVERFLOW;
    }
    return append(r, tbl, dp, row, length);
}

// A row-piece header: its first byte F and last byte N come back; the expected column
// counts grow by the piece's new columns.
int read_header(byte_reader& r, table* tbl, dump* dp, int* expected, unsigned char* row, int* f, int* n)
{
    if (dp->filler_length != 2 && dp->filler_length != 4) {
        std::snprintf(tbl->message, TABLE_MESSAGE_SIZE,
                      "ERROR: 内部処理エラー(e2c_parse_export_filler() invalid filler_length=%d)", dp->filler_length);
        return RTN_ERROR;
    }
    int start = dp->record_length;
    int rc = append(r, tbl, dp, row, dp->filler_length);
    if (rc != RTN_OK) return rc;
    *f = row[start];
    *n = row[start + dp->filler_length - 1];
    if (is_last_header(*f, dp->filler_length)) dp->is_last255 = 0;
    int added = *n - (dp->is_in_filler == 0 ? 1 : 0);
    dp->over255_ct += added;
    *expected += added;
    return RTN_OK;
}

// A header in the middle of the row: the next piece's columns follow.
int read_piece(byte_reader& r, table* tbl, dump* dp, int* expected, unsigned char* row)
{
    int f = 0, n = 0;
    int rc = read_header(r, tbl, dp, expected, row, &f, &n);
    if (rc != RTN_OK) return rc;
    if (n == 0) {
        dp->filler_status = PIECE_ENDS_ROW;
        return RTN_OK;
    }
    if (f == 0 && dp->row_flag == 12) {
        if ((rc = append(r, tbl, dp, row, n)) != RTN_OK) return rc;
        dp->col_ct += n;
        dp->filler_status = PIECE_ENDS_ROW;
        return RTN_OK;
    }
    if (dp->is_in_filler == 0) {
        if ((rc = read_continuation(r, tbl, dp, row)) != RTN_OK) return rc;
        // The continuation was the piece's only column: the row is complete. Header and
        // continuation stay in the row buffer so that the split value is kept whole.
        if (dp->is_last255 == 0 && dp->col_ct >= dp->over255_ct) {
            dp->filler_status = PIECE_ENDS_ROW;
            return RTN_OK;
        }
    }
    dp->is_in_filler = (f & 1) != 0 ? 0 : -1;
    dp->filler_status = PIECE_GOES_ON;
    return RTN_OK;
}

}  // namespace

int e2c_parse_export_filler(byte_reader& r, table* tbl, dump* dp, int* expected, unsigned char* row)
{
    dp->filler_status = PIECE_NONE;
    if (dp->col_ct < dp->over255_ct || dp->is_over255 != 0) return RTN_OK;
    int ordinary = tbl->column_ct - tbl->lob_column_ct - (tbl->is_long_taw ? 1 : 0);
    if (dp->col_ct >= ordinary) dp->is_last255 = 0;
    int rc = RTN_OK;
    if (dp->is_last255 != 0) {
        rc = read_piece(r, tbl, dp, expected, row);
    } else if (dp->is_in_filler == 0) {
        // The last ordinary value is split: its continuation closes the row.
        int f = 0, n = 0;
        rc = read_header(r, tbl, dp, expected, row, &f, &n);
        if (rc == RTN_OK) rc = read_continuation(r, tbl, dp, row);
        dp->filler_status = PIECE_ENDS_ROW;
    }
    dp->over255_ct = std::min(dp->over255_ct, tbl->column_ct);
    *expected = std::min(*expected, tbl->column_ct);
    return rc;
}
