// The table data header that follows a matching INSERT INTO (walk step 3).
#include "classic/classic_walk.h"
#include "classic/insert_order.h"
#include "rows/name_text.h"
#include "core/console_text.h"
#include "values/value.h"

namespace {

descriptor_handling descriptor_kind(int type, int version)
{
    switch (type) {
    case 112:
        // Release 8 writes LOB descriptors without the character-set bytes.
        return version <= 8 ? DESC_PLAIN : DESC_CHARSET;
    case 1: case 64: case 96: case 208:
        return DESC_CHARSET;
    case 2: case 8: case 12: case 23: case 24: case 69: case 100: case 101: case 113: case 114:
    case 180: case 181: case 182: case 183: case 231:
        return DESC_PLAIN;
    case 58:
        return DESC_PASS_OVER;
    default:
        return DESC_UNKNOWN;
    }
}

// The descriptor's column is the i-th of the data order.
void warn_unknown_type(const classic_walk& w, int i, int type)
{
    const table* tbl = w.tbl;
    const char* column = i < data_value_count(tbl) ? tbl->columns[data_column(tbl, i)].name : "";
    console_printf(stderr,
                   "WARNING: サポートしていないデータ型が含まれています([%llx] \"%02x\") テーブル名: (%s) カラム名: (%s)\n",
                   static_cast<unsigned long long>(w.in.pos), type,
                   classic_name_to_sjis(w.dp->env_charset, tbl->name).c_str(), column);
}

// Reads n bytes and returns the last, or -1 at the end of the file.
int take(classic_walk& w, int n)
{
    int b = -1;
    for (int i = 0; i < n; ++i) {
        b = reader_byte(w.in);
        if (b < 0) {
            return -1;
        }
    }
    return b;
}

// A character or RAW value is never longer than its descriptor's maximum (four times
// that, whatever the column's length semantics): a longer length word is damage, which
// would swallow the rows and statements behind it.
void limit_by_descriptor(classic_walk& w, int i, int type, int maximum)
{
    if ((type != 1 && type != 96 && type != 23) || maximum <= 0 || i >= static_cast<int>(w.value_limits.size())) {
        return;
    }
    int& limit = w.value_limits[static_cast<size_t>(i)];
    if (limit < 0 || limit > 4 * maximum) {
        limit = 4 * maximum;
    }
}

// A column whose type CREATE TABLE names in no way the reader knows, described here as
// plain text, a number or a date: no Oracle type is both, so damage garbled the statement,
// and the data cannot be read by it.
bool contradicts_statement(const classic_walk& w, int i, int type)
{
    if (i >= data_value_count(w.tbl) || w.tbl->columns[data_column(w.tbl, i)].type != COL_NOT_SUPPORT) {
        return false;
    }
    switch (type) {
    case 1: case 2: case 12: case 23: case 96: case 100: case 101:
    case 180: case 181: case 182: case 183: case 231:
        return true;
    default:
        return false;
    }
}

// Column descriptors; returns 1 when the table is passed over, -1 at the end of the file.
int read_descriptors(classic_walk& w, descriptor_handling* last_kind)
{
    int lo = reader_byte(w.in);
    int hi = reader_byte(w.in);
    if (lo < 0 || hi < 0) {
        return -1;
    }
    int count = lo | (hi << 8);
    w.dp->col_ct = 0;
    for (int i = 0; i < count; ++i) {
        int type = reader_byte(w.in);
        int second = reader_byte(w.in);
        int length_lo = reader_byte(w.in);
        int length_hi = reader_byte(w.in);
        if (type < 0 || second < 0 || length_lo < 0 || length_hi < 0) {
            return -1;
        }
        limit_by_descriptor(w, i, type, length_lo | (length_hi << 8));
        if (contradicts_statement(w, i, type)) {
            walk_refuse_table(w, w.tbl->columns[data_column(w.tbl, i)].name);
            return 1;
        }
        descriptor_handling kind = descriptor_kind(type, w.release.version);
        if (kind == DESC_PASS_OVER) {
            walk_pass_over(w);
            return 1;
        }
        if (kind == DESC_UNKNOWN) {
            warn_unknown_type(w, i, type);
            kind = *last_kind;
        }
        *last_kind = kind;
        if (kind == DESC_CHARSET && take(w, 4) < 0) {
            return -1;
        }
        ++w.dp->col_ct;
    }
    return 0;
}

// The names of the LOB columns; returns 1 when the table's data ends here, -1 at the end
// of the file.
int read_lob_list(classic_walk& w)
{
    if (take(w, 3) < 0) {  // the entry count and the byte after it
        return -1;
    }
    dump* dp = w.dp;
    for (dp->lob_col_ct = 0; dp->lob_col_ct < w.tbl->lob_column_ct; ++dp->lob_col_ct) {
        int b = 0;
        while ((b = reader_byte(w.in)) == 0) {
        }
        if (b < 0) {
            return -1;
        }
        if (b == 0xFF) {
            dp->lob_col_ct = 0;
            dp->is_find_table = 0;
            walk_end_of_table(w);
            return 1;
        }
        while (b > 3) {
            b = reader_byte(w.in);
        }
        if (b < 0) {
            return -1;
        }
    }
    dp->lob_col_ct = 0;
    return 0;
}

// A table without rows: the end word's first byte was read. Its second byte must follow,
// and then exp's line feed (checked with the next byte): damage that put a 0xFF where the
// first row starts must not pass for an empty table.
int end_before_rows(classic_walk& w)
{
    const int second = reader_byte(w.in);
    if (second < 0) {
        return RTN_READ;
    }
    const int rc = walk_end_of_table(w);
    if (second != 0xFF) {
        walk_note_damaged(w);
    } else {
        w.rows_just_ended = true;
    }
    return rc;
}

}  // namespace

int walk_data_header(classic_walk& w)
{
    dump* dp = w.dp;
    w.in_table_data = true;
    int rc = read_descriptors(w, &w.last_descriptor);
    if (rc == 0 && dp->is_exists_lob) {
        rc = read_lob_list(w);
    }
    if (rc < 0) {
        return RTN_READ;
    }
    if (rc > 0) {
        return RTN_OK;
    }
    if (dp->is_find_table) {
        if (values_reserve(w.rec, w.tbl->column_ct) != RTN_OK) {
            std::snprintf(w.opt->out->message, MESSAGE_SIZE, "ERROR: メモリ不足です。処理を中断します。");
            return RTN_NOMEMORY;
        }
        rc = rows_table_begin(w.output, *dp, *w.tbl);
        if (rc != RTN_OK) {
            return rc;
        }
    }
    int zeros = 0;
    for (;;) {
        int b = reader_byte(w.in);
        if (b < 0) {
            return RTN_READ;
        }
        if (b == 0) {
            ++zeros;
            continue;
        }
        if (b == 0xFF) {
            return end_before_rows(w);
        }
        if (dp->dump_type == DUMP_KIND_CLASSIC_DIRECT && zeros < 3) {
            continue;
        }
        dp->step = STEP_ROWS;
        dp->data_step = CLASSIC_FIRST_ROW;
        dp->col_ct = 0;
        dp->record_length = 0;
        return walk_rows(w, b);
    }
}
