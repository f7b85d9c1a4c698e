// The Data Pump row stream, one byte at a time: row headers and column values, with
// row-piece headers read by the row-piece reader and LOB chunks by the LOB section.
#include "datapump/expdp_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#include "datapump/export_filler.h"
#include "rows/pipeline_run.h"
#include "rows/row_end.h"
#include "core/console_text.h"
#include "datapump/expdp_ddl.h"
#include "datapump/expdp_skim.h"
#include "datapump/expdp_stream.h"
#include "datapump/table_select.h"
#include "rows/row_output.h"
#include "values/value.h"

namespace {

constexpr int CHUNK_SIZE = 131072;

// Frees the values on every way out.
struct values_guard {
    record* rec;
    ~values_guard() { values_free(rec); }
};

void reset_state(pump_stream& s)
{
    dump* dp = s.dp;
    dp->dump_type = DUMP_KIND_DATAPUMP;
    dp->step = PUMP_ROW_HEADER;
    dp->data_step = PUMP_START;
    dp->col_ct = dp->lob_col_ct = dp->record_length = dp->lob_length = 0;
    dp->is_column_num = dp->is_exists_lob = 0;
    dp->is_end_record = dp->is_last_chunk = dp->is_end_lob = 0;
    dp->tbl_charset = s.tbl->charset;
    s.opt->out->message[0] = '\0';
}

// LOB-file runs: the ordinal of the chosen column among the table's LOB columns.
int find_lob_column(const option* opt, const table* tbl)
{
    opt->out->lob_column_idx = -1;
    if (opt->out_mode != OUT_MODE_LOB_FILES || opt->lob_column_name[0] == '\0') return RTN_OK;
    int ordinal = 0;
    for (int i = 0; i < tbl->column_ct; ++i) {
        int t = tbl->columns[i].type;
        if (t != COL_BLOB && t != COL_CLOB && t != COL_NCLOB) continue;
        if (expdp_name_equal_nocase(tbl->columns[i].name, opt->lob_column_name)) {
            opt->out->lob_column_idx = ordinal;
            std::free(opt->out->lob_buffer);
            opt->out->lob_buffer = nullptr;
            opt->out->lob_buffer_length = opt->out->lob_buffer_size = 0;
            return RTN_OK;
        }
        ++ordinal;
    }
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: LOBカラム(%s)が見つかりませんでした。\n", opt->lob_column_name);
    return RTN_ERROR;
}

int row_too_long(pump_stream& s)
{
    std::snprintf(s.opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_parse_expdp_data() row longer than %d bytes)",
                  ROW_BUFFER_SIZE);
    return RTN_OVERFLOW;
}

}  // namespace

bool zeroed_buffer::allocate(size_t n)
{
    release();
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    bytes_ = static_cast<unsigned char*>(p);
    size_ = n;
    return true;
}

void zeroed_buffer::release()
{
    if (bytes_ != nullptr) munmap(bytes_, size_);
    bytes_ = nullptr;
    size_ = 0;
}

int expdp_append_row(pump_stream& s, const unsigned char* bytes, int n)
{
    dump* dp = s.dp;
    if (n > ROW_BUFFER_SIZE - dp->record_length) return row_too_long(s);
    std::memcpy(s.row.data() + dp->record_length, bytes, static_cast<size_t>(n));
    dp->record_length += n;
    return RTN_OK;
}

namespace {

// `row` holds the row as the row buffer does: the row buffer itself, or the read buffer
// for a row skimmed where it stands.
int end_record_at(pump_stream& s, const unsigned char* row)
{
    dump* dp = s.dp;
    dp->is_end_record = 1;
    s.pieces.last = false;
    s.pieces.split = false;
    if (dp->rows != nullptr) dp->rows->row_end = s.r.pos;
    // The row parser reads nothing but the row, the table and the reader state: the
    // THREADS workers may parse the row.
    int rc = end_of_record_threadable(e2c_parse_pump_record, e2c_text_pump_record, s.opt, dp, s.tbl, row, &s.rec);
    if (rc == RTN_OK) {
        // The row layer has cleared the shared row state; the steps are ours. The byte
        // that ended a LOB section starts the next row: the caller reads it again.
        if (dp->step == PUMP_RESTART_ROW) rc = RTN_RESTART_ROW;
        dp->step = PUMP_ROW_HEADER;
        dp->data_step = PUMP_START;
    }
    if ((rc == RTN_OK || rc == RTN_RESTART_ROW) && s.dp->rows != nullptr) {
        // The row's values have been told: the observer may pass its bytes on.
        int more = rows_consumed(*s.dp->rows, s.r.pos, consumed_role::row_data);
        if (more == RTN_OK) more = rows_progress(*s.dp->rows, s.opt, s.r.pos, false);
        if (more != RTN_OK) return more;
    }
    return rc;
}

}  // namespace

int expdp_end_record(pump_stream& s)
{
    return end_record_at(s, s.row.data());
}

namespace {

// Off the hot path: conversions run without an observer.
[[gnu::cold]] [[gnu::noinline]] void place(pump_stream& s, int n)
{
    rows_place(*s.dp->rows, s.dp->record_length, s.r.pos, n);
}

// Copies n value bytes from the dump into the row buffer.
int read_into_row(pump_stream& s, int n)
{
    dump* dp = s.dp;
    if (n > ROW_BUFFER_SIZE - dp->record_length) return row_too_long(s);
    if (s.observing) place(s, n);
    if (reader_read(s.r, s.row.data() + dp->record_length, static_cast<size_t>(n)) != static_cast<size_t>(n)) {
        return RTN_READ;
    }
    dp->record_length += n;
    return RTN_OK;
}

int after_column(pump_stream& s)
{
    dump* dp = s.dp;
    const table* tbl = s.tbl;
    // Most columns stand inside their row piece: no header to look for.
    if (!s.pieces.may_go_on || dp->col_ct < s.pieces.piece_end) {
        s.pieces.status = PIECE_NONE;
    } else {
        int rc = e2c_parse_export_filler(s);
        if (rc != RTN_OK) {
            // A broken row piece is told in the table's message; the driver shows the option's.
            if (s.opt->out->message[0] == '\0') std::snprintf(s.opt->out->message, MESSAGE_SIZE, "%s", s.tbl->message);
            return rc;
        }
    }
    if (s.pieces.status == PIECE_GOES_ON) {
        if (dp->lob_col_ct + dp->col_ct < tbl->column_ct || tbl->lob_column_ct < 1) {
            dp->data_step = PUMP_START;
            return RTN_OK;
        }
    } else if (s.pieces.status == PIECE_ENDS_ROW) {
        if (s.has_lobs && dp->is_exists_lob != PUMP_NO_LOBS) {
            expdp_enter_lob_section(s);
            return RTN_OK;
        }
        return expdp_end_record(s);
    }
    if (column_pending(tbl, dp->col_ct, s.row_columns) == -1) {
        dp->data_step = PUMP_START;
        return RTN_OK;
    }
    // Rows of flag 8 and 9 count only their ordinary columns; their LOB values follow
    // as chunks all the same.
    if (s.has_lobs && dp->is_exists_lob != PUMP_NO_LOBS &&
        (dp->col_ct < s.row_columns || dp->is_exists_lob == PUMP_LOBS_UNCOUNTED)) {
        expdp_enter_lob_section(s);
        return RTN_OK;
    }
    return expdp_end_record(s);
}

// Flags 8, 9 (2-byte headers) and 24, 25 (4-byte headers) allow further row pieces; an
// odd flag splits the first piece's last value over the next header.
void begin_pieces(pump_stream& s, int b, int header_width)
{
    s.pieces.may_go_on = true;
    s.pieces.header_width = header_width;
    s.pieces.split = (b & 1) != 0;
}

// A new row's header byte: whether the row may span pieces and whether LOBs follow.
void begin_row(pump_stream& s, int b)
{
    dump* dp = s.dp;
    switch (b) {
    case 0:
        if (s.rows_begun) s.end_of_table = true;
        break;
    case 1:
    case 4:
        s.rows_begun = false;
        break;
    case 8:
    case 9:
        s.row_flag = b;
        s.rows_begun = true;
        dp->is_column_num = 1;
        dp->is_exists_lob = PUMP_LOBS_UNCOUNTED;
        s.single_chunk = false;
        dp->is_last_chunk = 0;
        begin_pieces(s, b, 2);
        break;
    case 12:
        s.row_flag = 12;
        dp->is_exists_lob = s.has_lobs ? PUMP_LOBS_FOLLOW : PUMP_NO_LOBS;
        s.rows_begun = true;
        dp->is_column_num = 1;
        s.single_chunk = true;
        dp->is_last_chunk = 0;
        break;
    case 24:
    case 25:
    case 28:
    case 44:
    case 60:
        if (b == 24 || b == 25) {
            dp->is_last_chunk = 0;
            begin_pieces(s, b, 4);
        }
        s.row_flag = b;
        dp->is_exists_lob = PUMP_NO_LOBS;
        s.single_chunk = false;
        s.rows_begun = true;
        dp->is_column_num = 1;
        dp->data_step = PUMP_ROW_LENGTH_HIGH;
        break;
    case 255:
        s.end_of_table = true;
        break;
    default:
        break;
    }
}

void take_column_count(pump_stream& s, int n)
{
    dump* dp = s.dp;
    s.row_columns = n;
    dp->is_column_num = 0;
    if (s.pieces.may_go_on) {
        s.pieces.piece_end = n;
    } else if (dp->data_step == PUMP_START && n > s.tbl->column_ct && dp->is_exists_lob == PUMP_NO_LOBS) {
        dp->is_exists_lob = PUMP_LOBS_FOLLOW;
    }
    dp->step = PUMP_COLUMNS;
    dp->data_step = PUMP_START;
    dp->col_ct = 0;
}

void row_header(pump_stream& s, int b)
{
    dump* dp = s.dp;
    dp->record_length = 0;
    switch (dp->data_step) {
    case PUMP_START:
        if (dp->is_column_num) {
            take_column_count(s, b);
            return;
        }
        s.pieces.may_go_on = false;
        dp->is_exists_lob = PUMP_NO_LOBS;
        dp->lob_length = 0;
        begin_row(s, b);
        return;
    case PUMP_ROW_LENGTH_HIGH:
    case PUMP_ROW_LENGTH_LOW:
        ++dp->data_step;
        return;
    case PUMP_COLUMN_COUNT:
        if (dp->is_column_num) {
            take_column_count(s, b);
        } else {
            dp->data_step = PUMP_START;
        }
        return;
    default:
        dp->data_step = PUMP_START;
        return;
    }
}

int column_byte(pump_stream& s, int b)
{
    dump* dp = s.dp;
    int rc = RTN_OK;
    switch (dp->data_step) {
    case PUMP_AFTER_ZERO:
        dp->data_step = PUMP_START;
        return RTN_OK;
    case PUMP_VALUE_LENGTH_HIGH:
        s.hi = b;
        dp->data_step = PUMP_VALUE_LENGTH_LOW;
        return RTN_OK;
    case PUMP_VALUE_LENGTH_LOW: {
        int length = (s.hi << 8) | b;
        unsigned char head[3] = {0xFE, static_cast<unsigned char>(s.hi), static_cast<unsigned char>(b)};
        s.entry = dp->record_length;
        if ((rc = expdp_append_row(s, head, 3)) != RTN_OK) return rc;
        if (length == 0xFFFF) s.end_of_table = true;
        if ((rc = read_into_row(s, length)) != RTN_OK) return rc;
        break;
    }
    default:
        if (b == 0) {
            dp->data_step = PUMP_AFTER_ZERO;
            return RTN_OK;
        }
        if (b == 0xFE) {
            dp->data_step = PUMP_VALUE_LENGTH_HIGH;
            return RTN_OK;
        }
        unsigned char head = static_cast<unsigned char>(b);
        s.entry = dp->record_length;
        if ((rc = expdp_append_row(s, &head, 1)) != RTN_OK) return rc;
        if (b != 0xFF && (rc = read_into_row(s, b)) != RTN_OK) return rc;
        break;
    }
    ++dp->col_ct;
    return after_column(s);
}

int handle_byte(pump_stream& s, int b)
{
    dump* dp = s.dp;
    for (;;) {
        int rc = RTN_OK;
        if (dp->step == PUMP_ROW_HEADER) {
            row_header(s, b);
        } else if (dp->data_step >= PUMP_AFTER_ZERO && dp->data_step <= PUMP_VALUE_LENGTH_LOW) {
            rc = column_byte(s, b);
        } else {
            rc = expdp_lob_byte(s, b);
        }
        if (rc != RTN_RESTART_ROW) return rc;
        // The LOB section ended on a byte that starts the next row.
    }
}

// A row the read buffer holds whole, found by its lengths alone (see expdp_skim_row);
// rows it does not take are left to the byte-by-byte walk, nothing consumed. An
// observer is told the row's place in one piece.
bool skim_row(const pump_stream& s, int* values, int* length)
{
    const unsigned char* start = s.r.buf.get() + s.r.at;
    return expdp_skim_row(start, s.r.buf.get() + s.r.len, s.tbl->column_ct, values, length,
                          [](int, size_t, size_t) {});
}

// A skimmed row taken without the end-of-row layers has its state cleared here as those
// layers clear it.
void row_taken(dump* dp)
{
    clear_row_state(dp);
    dp->is_exists_lob = 0;
    dp->step = PUMP_ROW_HEADER;
    dp->data_step = PUMP_START;
}

// With THREADS, the skimmed row just read (its header at `header`) and the rows that can
// be skimmed after it go to the workers as one span: the reader only walks their length
// bytes and notes each row's length and value count. Every row of a span shows the
// parser the state the first one does (the state between skimmed rows is always the
// same), and the last row's header then goes through the walk, so that the state is as
// the skim leaves it. False when the row must go on its own.
bool span_takes(pump_stream& s, const unsigned char* header, int* rc)
{
    dump* dp = s.dp;
    // Left from an earlier row, these would differ between the span's first row and the rest.
    if (dp->lob_col_ct != 0 || dp->is_end_lob != 0) return false;
    size_t room_bytes = 0;
    lane_mark* marks = nullptr;
    const int32_t room = pipeline_lane_room(*dp->rows, s.tbl, &marks, &room_bytes);
    if (room <= 0) return false;
    marks[0] = lane_mark{dp->record_length, dp->col_ct};
    const unsigned char* at = s.r.buf.get() + s.r.at;
    const unsigned char* const end = s.r.buf.get() + s.r.len;
    const unsigned char* const enough = header + std::min(room_bytes, static_cast<size_t>(end - header));
    const unsigned char* last_header = header;
    int32_t rows = 1;
    while (rows < room && at < enough) {
        int values = 0;
        int length = 0;
        if (!expdp_skim_row(at, end, s.tbl->column_ct, &values, &length, [](int, size_t, size_t) {})) break;
        marks[rows++] = lane_mark{length, values};
        last_header = at;
        at += 4 + length;
    }
    const auto more = static_cast<size_t>(at - (s.r.buf.get() + s.r.at));
    s.r.at += more;
    s.r.pos += static_cast<int64_t>(more);
    dp->is_end_record = 1;
    *rc = pipeline_lane_span(*dp->rows, s.opt, dp, s.tbl, s.r.buf,
                             lane_span{header, at, rows, s.r.pos, 4, 0});
    if (last_header != header) {
        row_taken(dp);
        for (int i = 0; i < 4; ++i) row_header(s, last_header[i]);
    }
    row_taken(dp);
    return true;
}

// On one thread, a skimmed row cut straight into text goes without the end-of-row layers.
bool lane_takes(pump_stream& s, const unsigned char* row, int* rc)
{
    dump* dp = s.dp;
    if (!rows_text_lane(*dp->rows, s.opt, dp, s.tbl, row, dp->record_length, &s.rec, rc)) return false;
    row_taken(dp);
    return true;
}

// On one thread, the rows whose lines the direct way writes are found and cut in one
// walk, not skimmed first (rows/row_text_run.h); the last one's header then goes through
// the walk, so that the state is as the skim leaves it. True when it took any.
bool text_run(pump_stream& s, int* rc)
{
    dump* dp = s.dp;
    if (dp->rows == nullptr || !rows_text_may_run(*dp->rows)) return false;
    row_text_cut last;
    const size_t taken = e2c_text_pump_rows(*dp->rows, s.opt, dp, s.tbl, {s.r.buf.get(), s.r.at, s.r.len}, &s.rec,
                                            &last, rc);
    if (taken == 0) return false;
    const unsigned char* row = s.r.buf.get() + s.r.at + taken - last.consumed;
    for (int i = 0; i < 4; ++i) row_header(s, row[i]);
    s.r.at += taken;
    s.r.pos += static_cast<int64_t>(taken);
    s.pieces.status = PIECE_NONE;
    row_taken(dp);
    return true;
}

// Takes the rows that can be skimmed, one after the other, from the start of a row. The
// header's four bytes go through the walk as ever, so the reader state is the walk's.
int skim_rows(pump_stream& s)
{
    dump* dp = s.dp;
    int values = 0;
    int length = 0;
    int rc = RTN_OK;
    // The row a text run stops at is skimmed.
    while (dp->step == PUMP_ROW_HEADER && dp->data_step == PUMP_START && dp->is_column_num == 0 &&
           !(text_run(s, &rc) && rc != RTN_OK) && skim_row(s, &values, &length)) {
        const unsigned char* header = s.r.buf.get() + s.r.at;
        for (int i = 0; i < 4; ++i) row_header(s, reader_byte(s.r));
        // The row's bytes stand in the dump as in the row buffer: one place maps them all.
        if (s.observing) place(s, length);
        const unsigned char* row = s.r.buf.get() + s.r.at;
        s.r.at += static_cast<size_t>(length);
        s.r.pos += length;
        dp->col_ct = values;
        dp->record_length = length;
        s.pieces.status = PIECE_NONE;
        if (dp->rows != nullptr && (span_takes(s, header, &rc) || lane_takes(s, row, &rc))) {
            if (rc != RTN_OK) return rc;
            continue;
        }
        rc = end_record_at(s, row);
        if (rc != RTN_OK) return rc;
    }
    return rc;
}

int read_rows(pump_stream& s)
{
    // Rows with LOB chunks take the walk.
    const bool skim = s.tbl->lob_column_ct == 0 && s.tbl->is_long_taw == 0;
    while (!s.end_of_table) {
        if (skim) {
            int rc = skim_rows(s);
            if (rc != RTN_OK) return rc;
        }
        int b = reader_byte(s.r);
        // A dump that ends before the rows' end mark has been cut short: even between two
        // rows, the rows behind the cut are lost.
        if (b < 0) return RTN_READ;
        int rc = handle_byte(s, b);
        if (rc != RTN_OK) return rc;
    }
    return RTN_OK;
}

int run(pump_stream& s, FILE* fp, int64_t position)
{
    reset_state(s);
    if (ftello(fp) != position) {
        std::snprintf(s.opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(ファイルポインタ不一致) ptr=%llx address=%llx",
                      static_cast<unsigned long long>(ftello(fp)), static_cast<unsigned long long>(position));
        console_printf(stderr, "%s\n", s.opt->out->message);
        return RTN_ERROR;
    }
    int rc = find_lob_column(s.opt, s.tbl);
    if (rc != RTN_OK) return rc;
    if (!s.row.allocate(ROW_BUFFER_SIZE)) return RTN_NOMEMORY;
    s.chunk.assign(CHUNK_SIZE + 1, 0);
    if (values_reserve(&s.rec, s.tbl->column_ct) != RTN_OK) return RTN_NOMEMORY;
    values_guard guard{&s.rec};
    s.r.fp = fp;
    s.r.pos = position;
    return read_rows(s);
}

// After the rows' end mark the rest of a table's last block holds only zeros (and end
// marks). Any other byte means that damage forged the mark and later rows were lost.
bool rows_end_where_they_should(pump_stream& s, int64_t block_end)
{
    while (s.r.pos < block_end) {
        int b = reader_byte(s.r);
        if (b < 0) return true;  // a cut file is the scan's to report
        if (b != 0 && b != 0xFF) return false;
    }
    return true;
}

int rows_end_early(pump_stream& s, int64_t at)
{
    std::snprintf(s.opt->out->message, MESSAGE_SIZE, "ERROR: 行データが途中で終わっています。(address=[%llx])",
                  static_cast<unsigned long long>(at));
    return RTN_FORMAT;
}

}  // namespace

int column_pending(const table* tbl, int read, int row_columns)
{
    if (read >= row_columns) return 0;
    int ordinary = tbl->column_ct - tbl->lob_column_ct;
    if (read < ordinary && (tbl->is_long_taw == 0 || read < tbl->column_ct - 1)) return -1;
    return 0;
}

int64_t expdp_next_block(int64_t position)
{
    return (position + EXPDP_BLOCK_SIZE - 1) / EXPDP_BLOCK_SIZE * EXPDP_BLOCK_SIZE;
}

int e2c_parse_expdp_data(const option* opt, FILE* fp, int64_t* position, table* tbl, dump* dp)
{
    pump_stream s;
    s.opt = opt;
    s.dp = dp;
    s.tbl = tbl;
    s.has_lobs = tbl->lob_column_ct > 0 || tbl->is_long_taw == 1;
    s.observing = rows_observing(dp->rows);
    s.lob_total = tbl->lob_column_ct + (tbl->is_long_taw ? 1 : 0);
    for (int i = 0; i < tbl->column_ct; ++i) {
        int t = tbl->columns[i].type;
        if (t == COL_BLOB || t == COL_CLOB || t == COL_NCLOB || t == COL_LONG_RAW) s.lob_columns.push_back(i);
    }
    int rc = run(s, fp, *position);
    int64_t at = s.r.fp != nullptr ? s.r.pos : *position;
    *position = expdp_next_block(at);
    if (rc == RTN_OK && s.r.fp != nullptr && !rows_end_where_they_should(s, *position)) rc = rows_end_early(s, at);
    if (rc == RTN_OK && rows_observing(dp->rows)) {
        rc = rows_consumed(*dp->rows, at, consumed_role::row_data);
        if (rc == RTN_OK) rc = rows_consumed(*dp->rows, *position, consumed_role::padding);
    }
    if (fseeko(fp, *position, SEEK_SET) != 0) return RTN_SEEK;
    return rc;
}
