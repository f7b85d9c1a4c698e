// The classic row buffer into the record's values: length words of the dump.
#include <algorithm>
#include <cstring>

#include "core/trace_lines.h"
#include "classic/insert_order.h"
#include "classic/row_writer.h"
#include "rows/row_text_run.h"
#include "values/value.h"

namespace {

void store_null(const option* opt, const table* tbl, int d, record* rec)
{
    value* v = &rec->values[rec->column_ct];
    value_set_null(v);
    // Workbook thumbnails look for the column's type on NULL LOB values.
    if (opt->out_method == OUT_METHOD_EXCEL && opt->is_thumbnail == FLAG_YES) {
        v->type = tbl->columns[d].type;
        v->length = -9999;
    }
    ++rec->column_ct;
    trace_line(opt, "record->column_ct++ PASS1\n");
}

// The classic entries: a 16-bit little-endian length word and the bytes, or FE FF for
// NULL. Tables whose data follows another column order than CREATE TABLE take their
// column from the order; the others keep the loop without it.
template <bool reordered>
int parse_classic_entries(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    int pos = 0;
    int d = 0;
    const int end = dp->record_length;
    const int columns = tbl->column_ct;
    while (d < columns && pos < end && rec->column_ct < columns) {
        value* v = &rec->values[rec->column_ct];
        v->text[0] = '\0';
        const int col = reordered ? tbl->data_order[d] : d;
        if (pos + 1 < end && row[pos] == 0xFE && row[pos + 1] == 0xFF) {
            store_null(opt, tbl, col, rec);
            ++d;
            pos += 2;
            continue;
        }
        if (pos + 2 > end) {
            break;
        }
        int len = row[pos] | (row[pos + 1] << 8);
        pos += 2;
        if (pos + len > end) {
            std::snprintf(tbl->message, TABLE_MESSAGE_SIZE,
                          "ERROR: 内部処理エラー(e2c_parse_export_record() idx=%d length=%d)", pos, len);
            return RTN_FORMAT;
        }
        int consumed = -1;
        int rc = e2c_parse_export_column(opt, dp, tbl, col, row + pos, pos, len, rec, &consumed);
        if (rc != RTN_OK) {
            return rc;
        }
        pos += len;
        ++d;
    }
    return RTN_OK;
}

}  // namespace

bool e2c_text_export_record(const row_text_plan& plan, const option* opt, const dump* dp, const table* tbl,
                            const unsigned char* row, text_buffer& out)
{
    (void)tbl;
    const int end = dp->record_length;
    row_text::line line(plan, opt, out,
                        row_text::line_room(static_cast<size_t>(end), static_cast<size_t>(plan.columns.size())));
    int pos = 0;
    int d = 0;
    while (d < line.columns && pos < end) {
        if (pos + 2 > end) break;
        const int len = row[pos] | (row[pos + 1] << 8);
        pos += 2;
        if (len == 0xFFFE) {  // FE FF: NULL
            line.empty();
            ++d;
            continue;
        }
        if (!line.value_within(d, row, pos, len, end)) return line.leave();
        pos += len;
        ++d;
    }
    line.end(d);
    return true;
}

namespace {

// One row from the read buffer, found by its length words as the reader's skim finds it
// (an end word, or the last value of a direct-path row, ends it) and cut as it goes.
// Anything the skim would leave to the word-by-word walk, a value past the table's
// columns, an empty row and a value the direct way leaves are false, `out` untouched.
// `longest` holds each column's longest value (row_text::longest_row); a row that
// starts near the buffer's end has each length checked against the bytes left too.
template <bool near_end>
bool cut_export_row(const uint32_t* longest, const row_text_plan& plan, const option* opt, const row_text_source& src,
                    size_t at, text_buffer& out, row_text_cut* cut)
{
    const unsigned char* row = src.buf + at;
    const size_t readable = src.len - at;
    const int32_t values = src.last;
    row_text::line line(plan, opt, out, row_text::rest_room(readable, static_cast<int>(plan.columns.size())));
    size_t pos = 0;
    int d = 0;
    for (;;) {
        if (near_end && readable - pos < 2) return line.leave();
        const unsigned len = row[pos] | (row[pos + 1] << 8);
        if (len == 0x0000) break;  // the end word
        pos += 2;
        if (d >= line.columns) return line.leave();
        if (len == 0xFFFE) {  // NULL
            line.empty();
        } else {
            if (len > longest[d] || (near_end && readable - pos < len)) return line.leave();
            if (!line.value(d, row + pos, static_cast<int>(len), readable - pos, at + pos,
                            row_text::rest_room(readable - pos, line.columns - d))) {
                return line.leave();
            }
            pos += len;
        }
        if (++d >= values) break;
    }
    if (pos == 0) return line.leave();
    line.end(d);
    cut->values_at = 0;
    cut->length = static_cast<int32_t>(pos);
    cut->values = d;
    cut->consumed = d >= values ? pos : pos + 2;
    return true;
}

}  // namespace

size_t e2c_text_export_rows(row_output& rows, const option* opt, dump* dp, table* tbl, const row_text_source& src,
                            record* rec, int* rc)
{
    // The skim's limits, the marks from FF00 up and the direct way's in one comparison
    // a value: a length word and a value a column, and the end word.
    uint32_t longest[MAX_COLUMNS];
    if (rows.text.columns.size() > MAX_COLUMNS) return 0;
    const size_t most = row_text::longest_row(rows.text, src.limits, 0xFF00, 2, 2, longest);
    row_text_cut last;
    return rows_text_run(rows, opt, dp, tbl, src, rec, &last, rc, most, [&longest](auto near_end, auto&&... a) {
        return cut_export_row<decltype(near_end)::value>(longest, a...);
    });
}

int e2c_parse_export_record(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    rec->column_ct = 0;
    int rc = tbl->data_order_ct > 0 ? parse_classic_entries<true>(opt, dp, tbl, row, rec)
                                    : parse_classic_entries<false>(opt, dp, tbl, row, rec);
    if (rc != RTN_OK) {
        return rc;
    }
    fill_missing_values(tbl, rec);
    if (tbl->data_order_ct > 0) {
        insert_order_apply(tbl, rec);
    }
    return RTN_OK;
}

int e2c_end_of_record(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    return end_of_record_threadable(e2c_parse_export_record, e2c_text_export_record, opt, dp, tbl, row, rec);
}
