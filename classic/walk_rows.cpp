// Rows of a classic table (walk step 5): length-prefixed values collected in the row
// buffer, LONG values and LOB values in chunks.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "classic/classic_walk.h"
#include "classic/ddl_parser.h"
#include "classic/insert_order.h"
#include "rows/pipeline_run.h"
#include "rows/lob_values.h"
#include "classic/row_writer.h"

namespace {

// Where a length word and its value leave the walk.
enum row_state {
    ROW_GOES_ON,   // more values of the row follow
    ROW_COMPLETE,  // the row is whole: hand it on
    TABLE_ENDS,    // the end marker, or a row that cannot be cut passes over the table
};

constexpr unsigned WORD_END_OF_ROW = 0x0000;
constexpr unsigned WORD_NULL = 0xFFFE;
constexpr unsigned WORD_END_OF_TABLE = 0xFFFF;
constexpr unsigned WORD_INLINE_LOB = 0xFFFD;
constexpr unsigned WORD_LONG = 0xFF00;
constexpr int ROW_SLACK = 1024;

int read_word(classic_walk& w, unsigned* word)
{
    int lo = reader_byte(w.in);
    int hi = reader_byte(w.in);
    if (lo < 0 || hi < 0) {
        return RTN_READ;
    }
    *word = static_cast<unsigned>(lo | (hi << 8));
    return RTN_OK;
}

int column_limit(int type)
{
    switch (type) {
    case COL_CHAR: case COL_NCHAR: case COL_VARCHAR: case COL_NVARCHAR: return MAX_DECODED_VALUE;
    case COL_NUMBER: case COL_FLOAT: return 32;
    case COL_DATE: return 7;
    case COL_TIMESTAMP: return 13;
    case COL_INTERVAL_YEAR_MONTH: case COL_INTERVAL_DAY_SECOND: return 11;
    case COL_BFILE: return 1000;
    case COL_ROWID: return 100;
    default: return -1;
    }
}

// A row that cannot be cut passes over its whole table; the value at hand names the
// column.
row_state refuse_row(classic_walk& w)
{
    const table* tbl = w.tbl;
    int at = w.dp->col_ct;
    walk_refuse_table(w, at < data_value_count(tbl) ? tbl->columns[data_column(tbl, at)].name : "");
    return TABLE_ENDS;
}

void append(classic_walk& w, const unsigned char* bytes, int n)
{
    std::memcpy(w.row.data() + w.dp->record_length, bytes, static_cast<size_t>(n));
    w.dp->record_length += n;
}

void append_word(classic_walk& w, unsigned word)
{
    unsigned char b[2] = {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(word >> 8)};
    append(w, b, 2);
}

// Keeps the LOB bytes of `column` for a sink that shows them (workbook pictures).
void capture(classic_walk& w, int column, const unsigned char* bytes, int n)
{
    if (rows_want_lobs(w.dp->rows)) {
        row_lobs_take(w.dp->rows->lobs, column, bytes, n);
    }
}

// The column of the LOB section's ordinal-th value: LOB columns in data order, as the
// DDL parser counts them.
int section_lob_column(const table* tbl, int ordinal)
{
    for (int j = 0, n = 0; j < data_value_count(tbl); ++j) {
        const int column = data_column(tbl, j);
        if (ddl_counts_as_lob(tbl->columns[column].type) && n++ == ordinal) {
            return column;
        }
    }
    return -1;
}

// The column of the value in the row's place at data position col_ct.
int place_column(const classic_walk& w)
{
    const int at = w.dp->col_ct;
    return at < data_value_count(w.tbl) ? data_column(w.tbl, at) : -1;
}

int load_chunk(classic_walk& w, int column, int n)
{
    int rc = e2c_load_lob(w.opt, w.dp->lob_col_ct, w.lob.data(), n);
    if (rc != RTN_OK) {
        std::snprintf(w.opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_load_lob() rc=%d)", rc);
        return rc;
    }
    capture(w, column, w.lob.data(), n);
    w.dp->lob_length += n;
    return RTN_OK;
}

// A chunk of n bytes into the scratch buffer.
int read_chunk(classic_walk& w, unsigned n)
{
    return reader_read(w.in, w.lob.data(), n) == n ? RTN_OK : RTN_READ;
}

// A value in LONG format: total length, four bytes, then chunks.
int read_long(classic_walk& w, int column)
{
    unsigned char head[8];
    if (reader_read(w.in, head, sizeof head) != sizeof head) {
        return RTN_READ;
    }
    uint32_t total = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    capture(w, column, w.lob.data(), 0);
    uint32_t count = 0;
    while (count < total) {
        unsigned k = 0;
        int rc = read_word(w, &k);
        if (rc == RTN_OK && k != 0) {
            rc = read_chunk(w, k);
        }
        if (rc == RTN_OK && k != 0) {
            rc = load_chunk(w, column, static_cast<int>(k));
        }
        if (rc != RTN_OK) {
            return rc;
        }
        if (k == 0) {
            break;
        }
        count += k;
    }
    ++w.dp->lob_col_ct;
    w.dp->lob_length = 0;
    return RTN_OK;
}

// A LOB value in the column's place: chunks up to an empty one. The row keeps
// raw_length bytes of the last chunk as the column's entry.
int read_inline_lob(classic_walk& w, row_state* state)
{
    dump* dp = w.dp;
    const int column = place_column(w);
    capture(w, column, w.lob.data(), 0);
    for (;;) {
        unsigned k = 0;
        int rc = read_word(w, &k);
        if (rc == RTN_OK && k != 0) {
            rc = read_chunk(w, k);
        }
        if (rc != RTN_OK) {
            return rc;
        }
        if (k == 0) {
            break;
        }
        capture(w, column, w.lob.data(), static_cast<int>(k));
    }
    ++dp->col_ct;
    int keep = w.opt->raw_length < 0 ? 0 : std::min(w.opt->raw_length, LOB_SCRATCH);
    if (dp->record_length + 2 + keep > ROW_BUFFER_SIZE - 1) {
        *state = refuse_row(w);
        return RTN_OK;
    }
    append_word(w, static_cast<unsigned>(keep));
    append(w, w.lob.data(), keep);
    if (dp->col_ct >= w.table_sum) {
        *state = ROW_COMPLETE;
    }
    return RTN_OK;
}

// The LOB section at the end of a row: `entries` values, each empty, one chunk, or
// in LONG format.
int read_lob_section(classic_walk& w, unsigned entries, row_state* state)
{
    dump* dp = w.dp;
    w.section_read = true;
    for (unsigned e = 0; e < entries; ++e) {
        unsigned s = 0;
        int rc = read_word(w, &s);
        if (rc != RTN_OK) {
            return rc;
        }
        if (s == 0) {
            if (dp->record_length >= ROW_BUFFER_SIZE - 2) {
                *state = refuse_row(w);
                return RTN_OK;
            }
            capture(w, section_lob_column(w.tbl, dp->lob_col_ct), w.lob.data(), 0);
            ++dp->lob_col_ct;
            append_word(w, 0);
            continue;
        }
        if (s > WORD_LONG) {
            rc = read_long(w, section_lob_column(w.tbl, dp->lob_col_ct));
        } else {
            rc = read_chunk(w, s);
            if (rc == RTN_OK) {
                rc = load_chunk(w, section_lob_column(w.tbl, dp->lob_col_ct), static_cast<int>(s));
            }
            ++dp->lob_col_ct;
            dp->lob_length = 0;
        }
        if (rc != RTN_OK) {
            return rc;
        }
    }
    *state = ROW_COMPLETE;
    return RTN_OK;
}

// A LONG RAW value short enough to stand in the row like any other: kept as a LOB
// value too, as the LONG form's chunks are, for sinks that write its bytes.
[[gnu::cold]] [[gnu::noinline]] void keep_long_raw(classic_walk& w, const unsigned char* bytes, unsigned len)
{
    const int column = place_column(w);
    if (column >= 0 && w.tbl->columns[column].type == COL_LONG_RAW) {
        row_lobs_take(w.dp->rows->lobs, column, bytes, static_cast<int64_t>(len));
    }
}

int read_value(classic_walk& w, unsigned len, row_state* state)
{
    dump* dp = w.dp;
    table* tbl = w.tbl;
    const int values = static_cast<int>(w.value_limits.size());
    if (tbl->lob_column_ct > 0 && !w.section_read && dp->col_ct == values) {
        return read_lob_section(w, len, state);
    }
    if (dp->col_ct >= values) {
        *state = refuse_row(w);
        return RTN_OK;
    }
    int limit = w.value_limits[static_cast<size_t>(dp->col_ct)];
    if ((limit >= 0 && static_cast<int>(len) > limit) ||
        dp->record_length + static_cast<int>(len) + ROW_SLACK > ROW_BUFFER_SIZE) {
        *state = refuse_row(w);
        return RTN_OK;
    }
    append_word(w, len);
    if (reader_read(w.in, w.row.data() + dp->record_length, len) != len) {
        return RTN_READ;
    }
    if (w.tbl->is_long_taw != 0 && rows_want_lobs(dp->rows)) {
        keep_long_raw(w, w.row.data() + dp->record_length, len);
    }
    dp->record_length += static_cast<int>(len);
    ++dp->col_ct;
    if (dp->dump_type == DUMP_KIND_CLASSIC_DIRECT && dp->col_ct >= w.table_sum) {
        *state = ROW_COMPLETE;
    }
    return RTN_OK;
}

// Only a LONG or LONG RAW column's place may hold the LONG word: elsewhere it is damage
// (an end-of-row word with a byte flipped), which would swallow the rows behind it.
bool long_stands_here(const classic_walk& w)
{
    const table* tbl = w.tbl;
    int at = w.dp->col_ct;
    if (at >= data_value_count(tbl)) {
        return false;
    }
    int type = tbl->columns[data_column(tbl, at)].type;
    return type == COL_LONG || type == COL_LONG_RAW;
}

int take_word(classic_walk& w, unsigned word, row_state* state)
{
    dump* dp = w.dp;
    switch (word) {
    case WORD_END_OF_ROW:
        *state = ROW_COMPLETE;
        return RTN_OK;
    case WORD_NULL:
        if (dp->record_length >= ROW_BUFFER_SIZE - 2) {
            *state = refuse_row(w);
            return RTN_OK;
        }
        append_word(w, WORD_NULL);
        ++dp->col_ct;
        if (dp->dump_type == DUMP_KIND_CLASSIC_DIRECT && dp->col_ct >= w.table_sum) {
            *state = ROW_COMPLETE;
        }
        return RTN_OK;
    case WORD_END_OF_TABLE:
        *state = TABLE_ENDS;
        w.rows_just_ended = true;
        return walk_end_of_table(w);
    case WORD_INLINE_LOB:
        return read_inline_lob(w, state);
    case WORD_LONG: {
        if (!long_stands_here(w)) {
            *state = refuse_row(w);
            return RTN_OK;
        }
        int rc = read_long(w, place_column(w));
        *state = ROW_COMPLETE;
        return rc;
    }
    default:
        return read_value(w, word, state);
    }
}

// `row` holds the row's values as the row buffer does: the row buffer itself, or the
// read buffer for a row skimmed where it stands.
int finish_row(classic_walk& w, const unsigned char* row)
{
    dump* dp = w.dp;
    w.section_read = false;
    int rc = RTN_OK;
    if (dp->is_find_table) {
        dp->is_end_record = 1;
        rc = e2c_end_of_record(w.opt, dp, w.tbl, row, w.rec);
        if (rc == RTN_OK) {
            // The row layer has cleared the shared row state; the data step is ours.
            dp->data_step = CLASSIC_DATA_HEADER;
            rc = rows_progress(w.output, w.opt, w.in.pos, false);
        }
    } else {
        ++w.tbl->record_ct;
        walk_clear_row(dp);
    }
    dp->is_exists_lob = w.tbl->lob_column_ct != 0 ? 1 : 0;
    return rc;
}

// Whether rows of the table may be skimmed: values only, no LOB section to look for.
bool may_skim(const classic_walk& w)
{
    // A sink that keeps LOB bytes takes LONG RAW values from the word-by-word walk.
    return w.tbl->lob_column_ct == 0 && (w.tbl->is_long_taw == 0 || !rows_want_lobs(w.dp->rows));
}

// The row at `start` found by its length words alone, when the `room` bytes there hold
// it whole: the row buffer would hold exactly these bytes (length word and value, FE FF
// for NULL), so the row is parsed where it stands instead of being copied word by word.
// Anything the word-by-word walk treats apart (the table's end, LOB and LONG words,
// lengths from FF00 up, a value over its column's limit or past the row's last column,
// a row that crosses the room's end) leaves the row to that walk, as do NULLs past the
// last column: null then. Otherwise returns where the next row starts, with the row's
// length in the row buffer's layout and its value count. A direct-path row has no end
// word: it ends after column `last`. The loop runs once a value of every row of a large
// table on the reader thread: offsets, not pointers, so that a length running past the
// room is compared, never followed.
template <bool direct>
inline const unsigned char* row_by_words(const unsigned char* start, size_t room, int last, const uint16_t* limits,
                                         int places, int* length, int* values)
{
    size_t at = 0;
    int col = 0;
    for (;;) {
        if (at + 2 > room) return nullptr;
        const unsigned word = static_cast<unsigned>(start[at] | (start[at + 1] << 8));
        at += 2;
        // The end word, and the words from FF00 up, in one compare.
        if (word - 1 >= WORD_LONG - 1) {
            if (word == WORD_END_OF_ROW) {
                *length = static_cast<int>(at - 2);
                break;
            }
            if (word != WORD_NULL || col >= places) return nullptr;
        } else {
            if (word > limits[col]) return nullptr;
            at += word;
        }
        ++col;
        if (direct && col >= last) {
            if (at > room) return nullptr;
            *length = static_cast<int>(at);
            break;
        }
    }
    *values = col;
    return start + at;
}

// As row_by_words for the walk's table.
inline const unsigned char* row_by_words(const classic_walk& w, const unsigned char* start, size_t room, int* length,
                                         int* values)
{
    const int places = static_cast<int>(w.value_limits.size());
    if (w.dp->dump_type == DUMP_KIND_CLASSIC_DIRECT) {
        return row_by_words<true>(start, room, w.table_sum, w.skim_limits.data(), places, length, values);
    }
    return row_by_words<false>(start, room, INT_MAX, w.skim_limits.data(), places, length, values);
}

// A row whose bytes all lie in the read buffer (see row_by_words); nothing has been
// consumed when it is false. `*consumed` is the bytes to pass (the end-of-row word
// included).
bool skim_row(const classic_walk& w, int* length, int* values, size_t* consumed)
{
    const unsigned char* start = w.in.buf.get() + w.in.at;
    const unsigned char* next = row_by_words(w, start, w.in.len - w.in.at, length, values);
    if (next == nullptr) return false;
    *consumed = static_cast<size_t>(next - start);
    return true;
}

// With THREADS, the rows that can be skimmed from the reader's place on go to the
// workers as spans, the reader's state left as it is between rows: the reader only
// walks their length words and notes each row's length and value count. False when no
// row went that way.
bool lane_span_rows(classic_walk& w, int* rc)
{
    size_t room_bytes = 0;
    lane_mark* marks = nullptr;
    const int32_t room = w.dp->is_find_table ? pipeline_lane_room(w.output, w.tbl, &marks, &room_bytes) : 0;
    if (room <= 0) return false;
    const unsigned char* const first = w.in.buf.get() + w.in.at;
    const size_t room_at = w.in.len - w.in.at;
    const unsigned char* const enough = first + std::min(room_bytes, room_at);
    // A direct-path row has no end word (one that ends early with it goes on its own).
    const int32_t tail = w.dp->dump_type == DUMP_KIND_CLASSIC_DIRECT ? 0 : 2;
    const unsigned char* at = first;
    int32_t rows = 0;
    while (rows < room && at < enough) {
        int length = 0;
        int values = 0;
        const unsigned char* next = row_by_words(w, at, room_at - static_cast<size_t>(at - first), &length, &values);
        // An empty row is passed over the ordinary way.
        if (next == nullptr || length <= 0 || next - at != length + tail) break;
        marks[rows++] = lane_mark{length, values};
        at = next;
    }
    if (rows == 0) return false;
    const auto consumed = static_cast<size_t>(at - first);
    w.in.at += consumed;
    w.in.pos += static_cast<int64_t>(consumed);
    // The parser sees the state the ordinary way shows it.
    w.dp->is_end_record = 1;
    *rc = pipeline_lane_span(w.output, w.opt, w.dp, w.tbl, w.in.buf, lane_span{first, at, rows, w.in.pos, 0, tail});
    w.dp->is_end_record = 0;
    return true;
}

// On one thread, the rows whose lines the direct way writes are found and cut in one
// walk, not skimmed first (rows/row_text_run.h); true when it took any.
bool text_run(classic_walk& w, int* rc)
{
    if (!w.dp->is_find_table || !rows_text_may_run(w.output) ||
        w.in.len - w.in.at + ROW_SLACK > static_cast<size_t>(ROW_BUFFER_SIZE)) {
        return false;
    }
    const int last = w.dp->dump_type == DUMP_KIND_CLASSIC_DIRECT ? w.table_sum : INT_MAX;
    const size_t taken = e2c_text_export_rows(
        w.output, w.opt, w.dp, w.tbl, {w.in.buf.get(), w.in.at, w.in.len, w.value_limits.data(), last}, w.rec, rc);
    w.in.at += taken;
    w.in.pos += static_cast<int64_t>(taken);
    return taken != 0;
}

// Takes the rows that can be skimmed, one after the other, from the start of a row.
int skim_rows(classic_walk& w)
{
    // A row inside the read buffer always fits the row buffer with its slack, so the
    // walk's size checks cannot refuse it.
    if (w.in.len + ROW_SLACK > static_cast<size_t>(ROW_BUFFER_SIZE)) return RTN_OK;
    dump* dp = w.dp;
    int length = 0;
    int values = 0;
    size_t consumed = 0;
    int rc = RTN_OK;
    // The row a text run stops at is skimmed; a failed write ends the rows.
    while (dp->record_length == 0 && dp->col_ct == 0 && !(text_run(w, &rc) && rc != RTN_OK)) {
        if (lane_span_rows(w, &rc)) {
            if (rc != RTN_OK) break;
            continue;
        }
        if (!skim_row(w, &length, &values, &consumed)) break;
        const unsigned char* row = w.in.buf.get() + w.in.at;
        w.in.at += consumed;
        w.in.pos += static_cast<int64_t>(consumed);
        // On one thread, a row cut straight into text goes without the end-of-row
        // layers, the state left as it is.
        if (dp->is_find_table && rows_text_lane(w.output, w.opt, dp, w.tbl, row, length, w.rec, &rc)) {
            if (rc != RTN_OK) break;
            continue;
        }
        dp->record_length = length;
        dp->col_ct = values;
        rc = finish_row(w, row);
        if (rc != RTN_OK) break;
    }
    return rc;
}

}  // namespace

void walk_prepare_rows(classic_walk& w)
{
    const table* tbl = w.tbl;
    w.value_limits.resize(static_cast<size_t>(data_value_count(tbl)));
    for (size_t j = 0; j < w.value_limits.size(); ++j) {
        w.value_limits[j] = column_limit(tbl->columns[data_column(tbl, static_cast<int>(j))].type);
    }
    w.skim_limits.assign(w.value_limits.size() + 1, 0);
    for (size_t j = 0; j < w.value_limits.size(); ++j) {
        const int limit = w.value_limits[j];
        w.skim_limits[j] = static_cast<uint16_t>(limit < 0 || limit >= static_cast<int>(WORD_LONG) ? WORD_LONG - 1 : limit);
    }
}

int walk_rows(classic_walk& w, int first)
{
    int lo = first;
    w.section_read = false;
    const bool skim = may_skim(w);
    for (;;) {
        int hi = reader_byte(w.in);
        if (hi < 0) {
            return RTN_READ;
        }
        row_state state = ROW_GOES_ON;
        int rc = take_word(w, static_cast<unsigned>(lo | (hi << 8)), &state);
        if (rc == RTN_OK && state == ROW_COMPLETE) {
            rc = finish_row(w, w.row.data());
            if (rc == RTN_OK && skim) rc = skim_rows(w);
        }
        if (rc != RTN_OK || state == TABLE_ENDS) {
            return rc;
        }
        lo = reader_byte(w.in);
        if (lo < 0) {
            return RTN_READ;
        }
    }
}
