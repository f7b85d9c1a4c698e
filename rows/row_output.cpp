// Rows and table boundaries handed from a reader to the run's hooks.
#include "rows/row_output.h"

#include <algorithm>
#include <cstdio>

#include "core/run_output.h"
#include "rows/pipeline_run.h"
#include "rows/row_end.h"
#include "values/value.h"

namespace {

// Sits between the dump readers and the run's hooks, keeping one row_output as the state of the
// walk. rows_attach resets that state, rows_table_begin plans a table and opens the observer and
// the sink, and rows_table_end closes the sink. Between the two, a row goes either to the sink or
// to the row writer, with a text lane that formats rows straight into the output buffer. The
// observer half maps row buffer offsets back to dump offsets through the places a reader records,
// so places must be recorded before values are observed.
constexpr int64_t PROGRESS_STEP = 1048576;

// A pipeline alone does not count here: a run with nothing but workers gets no plan from
// rows_table_begin.
bool has_table_hooks(const row_output& out)
{
    return out.hooks != nullptr && (out.hooks->sink != nullptr || out.hooks->observer != nullptr ||
                                    out.hooks->progress != nullptr);
}

// Builds one field per planned column in out.fields, which is reused from row to row. The fields
// point into rec, so they hold only until the record changes.
void fill_fields(row_output& out, const record* rec)
{
    const int n = static_cast<int>(out.plan.columns.size());
    out.fields.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        row_field& f = out.fields[static_cast<size_t>(i)];
        // A record shorter than the plan leaves the remaining columns as default fields; without
        // the reset they would keep pointers from the previous row.
        if (i >= rec->column_ct) {
            f = row_field{};
            continue;
        }
        const value* v = &rec->values[i];
        f.typed = v;
        f.text = v->text != nullptr ? v->text : "";
        f.length = v->length < 0 ? 0 : v->length;
        // VAL_NULL with a length above zero keeps the column's kind; only an empty one becomes a
        // null value.
        f.kind = v->type == VAL_NULL && f.length == 0 ? field_kind::null_value
                                                       : out.plan.columns[static_cast<size_t>(i)].kind;
    }
}

}  // namespace

void rows_attach(row_output& out, const option* opt)
{
    out.hooks = opt->out->hooks;
    out.out_charset = opt->out_charset;
    out.planned = out.begun = false;
    out.table_rows = out.run_rows = 0;
    // Zero lets the first unforced progress call through, whatever its position.
    out.next_report = 0;
    out.consumed_to = 0;
    out.places.clear();
    out.text.settled = out.text.usable = false;
    row_lobs_clear(out.lobs);
}

// The flags are cleared before the early return, so a table without hooks takes nothing over from
// the one before it. An observer also sees master tables, a sink does not. If the observer's
// table_begin fails, begun is still false and the sink gets no end call.
int rows_table_begin(row_output& out, const dump& dp, const table& tbl, bool master_table)
{
    out.table_rows = 0;
    out.begun = false;
    out.planned = false;
    out.text.settled = out.text.usable = false;
    out.to_sink = false;
    if (!has_table_hooks(out)) {
        return RTN_OK;
    }
    int rc = plan_table(dp, tbl, &out.plan);
    if (rc != RTN_OK) {
        return rc;
    }
    plan_converters(out.plan, out.out_charset);
    out.plan.master_table = master_table;
    out.planned = true;
    value_observer* observer = out.hooks->observer;
    if (observer != nullptr && observer->table_begin != nullptr) {
        rc = observer->table_begin(observer->self, out.plan);
        if (rc != RTN_OK) {
            return rc;
        }
    }
    row_sink* sink = out.hooks->sink;
    if (sink == nullptr || master_table) {
        return RTN_OK;
    }
    // Set before the sink's begin runs, so rows_table_end calls the sink's end even when begin
    // failed.
    out.begun = true;
    // A sink without a row function still gets begin and end, while the rows themselves go to the
    // row writer.
    out.to_sink = sink->row != nullptr;
    return sink->begin != nullptr ? sink->begin(sink->self, out.plan) : RTN_OK;
}

int rows_deliver(row_output& out, const option* opt, dump* dp, table* tbl, record* rec)
{
    if (!out.to_sink) {
        if (opt->out->row_writer == nullptr) {
            std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_end_of_record() no row writer)");
            return RTN_ERROR;
        }
        return opt->out->row_writer(opt, dp, tbl, rec);
    }
    row_sink* sink = out.hooks->sink;
    fill_fields(out, rec);
    row_view view;
    // Ordinals start at 1 in each table; a row the sink refuses does not use up its number, since
    // table_rows grows only on RTN_OK.
    view.ordinal = out.table_rows + 1;
    view.fields = out.fields.data();
    view.count = static_cast<int32_t>(out.fields.size());
    view.rec = rec;
    view.lobs = sink->wants_lobs ? &out.lobs : nullptr;
    int rc = sink->row(sink->self, out.plan, view);
    if (rc == RTN_OK) {
        ++out.table_rows;
        ++out.run_rows;
        ++opt->out->row_ct;
    }
    return rc;
}

// The plan's text is valid only for the writer it was made for, hence the comparison. While row_ct
// is 0 the answer is no, so the run's first row goes the ordinary way, and a row limit closes the
// lane altogether.
bool rows_text_open(const row_output& out, const option* opt)
{
    const row_text_plan& plan = out.text;
    if (!plan.usable || opt->out->row_ct == 0 || opt->out->row_writer != plan.writer || opt->max_rows > 0) {
        return false;
    }
    // Progress reports and the THREADS workers count the rows they are given.
    return out.hooks == nullptr || (out.hooks->progress == nullptr && out.hooks->pipeline == nullptr);
}

// Books a batch of rows already formatted as text. On failure the failed row is the last one in
// `rows`, so `rows` must be at least 1: with rows = 5, row_ct grows by 5 and record_ct by 4.
int rows_text_count(const option* opt, dump* dp, table* tbl, int64_t rows, const unsigned char* row, int32_t length,
                    record* rec, int rc)
{
    opt->out->row_ct += static_cast<int32_t>(rows);
    if (rc == RTN_OK) {
        tbl->record_ct += static_cast<uint64_t>(rows);
        return RTN_OK;
    }
    // The failed row is counted as written, not as read, and left as the reader's
    // state for the report, as on the lane.
    tbl->record_ct += static_cast<uint64_t>(rows - 1);
    dp->record_length = length;
    rec->column_ct = tbl->column_ct;
    return end_of_record_output_failed(opt, dp, tbl, row, rec, rc);
}

// Returns false when the row was not taken: *rc is then untouched and the caller must send the row
// the ordinary way. True means the row is dealt with, with its outcome in *rc.
bool rows_text_lane(row_output& out, const option* opt, dump* dp, table* tbl, const unsigned char* row, int32_t length,
                    record* rec, int* rc)
{
    const row_text_plan& plan = out.text;
    if (length <= 0 || !rows_text_open(out, opt)) return false;
    // record_length is lent to the texter for this row, and put back both when the texter declines
    // and after success. After a failed write it keeps the row's length for the report.
    const int32_t between = dp->record_length;
    dp->record_length = length;
    if (!plan.texter(plan, opt, dp, tbl, row, run_output_buffer(opt))) {
        dp->record_length = between;
        return false;
    }
    ++opt->out->row_ct;
    *rc = run_output_done(opt);
    if (*rc != RTN_OK) {
        rec->column_ct = tbl->column_ct;
        *rc = end_of_record_output_failed(opt, dp, tbl, row, rec, *rc);
        return true;
    }
    dp->record_length = between;
    ++tbl->record_ct;
    return true;
}

int rows_table_end(row_output& out, table_status status)
{
    // Rows still with the pipeline's workers are written before anything else ends; a
    // failure among them is the table's, whatever the reader found after them.
    const int synced = pipeline_sync(out);
    if (synced != RTN_OK) {
        status = table_status::failed;
    }
    if (!out.begun) {
        return synced;
    }
    // Cleared before the sink is called, so a second rows_table_end does not end the same table
    // twice.
    out.begun = false;
    out.to_sink = false;
    row_sink* sink = out.hooks != nullptr ? out.hooks->sink : nullptr;
    const int ended = sink != nullptr && sink->end != nullptr
                          ? sink->end(sink->self, out.plan, table_end{out.table_rows, status})
                          : RTN_OK;
    // The sink's end runs even after a failed sync, with status failed, but the row failure's code
    // wins over whatever end returns.
    return synced != RTN_OK ? synced : ended;
}

int rows_progress(row_output& out, const option* opt, int64_t bytes_read, bool force)
{
    progress_hook* hook = out.hooks != nullptr ? out.hooks->progress : nullptr;
    if (hook == nullptr || hook->report == nullptr || (!force && bytes_read < out.next_report)) {
        return RTN_OK;
    }
    // Counted from the position just reported, not from a fixed grid: a report at 1,500,000 puts
    // the next unforced one at 2,548,576 or later.
    out.next_report = bytes_read + PROGRESS_STEP;
    progress_report at;
    at.bytes_read = bytes_read;
    at.dump_size = opt->out->dump_size;
    at.rows = out.run_rows;
    at.table = out.planned ? &out.plan : nullptr;
    return hook->report(hook->self, at) == 0 ? RTN_OK : RTN_ERROR;
}

// Records which dump bytes fill the row buffer from row_offset on. Entries stay in row order
// without overlap, because those reaching past row_offset are dropped first; a new row written
// from offset 0 thus clears the list by itself. A length of zero or less only does the dropping.
void rows_place(row_output& out, int32_t row_offset, int64_t dump_offset, int32_t length)
{
    while (!out.places.empty() && out.places.back().row_offset + out.places.back().length > row_offset) {
        out.places.pop_back();
    }
    if (length <= 0) {
        return;
    }
    row_place* last = out.places.empty() ? nullptr : &out.places.back();
    // Merging needs both sides to continue: after {0, 5000, 100}, a read of 50 at row 100 and dump
    // 5100 gives {0, 5000, 150}, while dump 5108 starts a second entry.
    if (last != nullptr && last->row_offset + last->length == row_offset &&
        last->dump_offset + last->length == dump_offset) {
        last->length += length;  // one read continued
        return;
    }
    out.places.push_back(row_place{row_offset, dump_offset, length});
}

namespace {

// Appends the dump pieces that hold row bytes [row_offset, row_offset + length).
void add_pieces(row_output& out, int32_t row_offset, int32_t length)
{
    const int32_t end = row_offset + length;
    for (const row_place& p : out.places) {
        // Intersects the range with each place. With places {0, 5000, 100} and {100, 5108, 50},
        // row bytes 90 to 120 become 10 bytes at dump 5090 and 20 at 5108. Row bytes no place
        // covers yield no piece.
        const int32_t from = std::max(row_offset, p.row_offset);
        const int32_t to = std::min(end, p.row_offset + p.length);
        if (from >= to) {
            continue;
        }
        dump_piece piece{p.dump_offset + (from - p.row_offset), to - from};
        if (!out.pieces.empty() && out.pieces.back().offset + out.pieces.back().length == piece.offset) {
            out.pieces.back().length += piece.length;
        } else {
            out.pieces.push_back(piece);
        }
    }
}

}  // namespace

// The caller must know that an observer is set, as it is used unchecked. A value may lie in two
// ranges of the row buffer; their pieces form one list, joined where they touch in the dump. That
// list belongs to out and is overwritten by the next value, so the observer must use it during the
// call.
int rows_observe_value(row_output& out, int column, uint64_t row, int32_t row_offset, int32_t length,
                       int32_t more_offset, int32_t more_length)
{
    value_observer* o = out.hooks->observer;
    if (o->value == nullptr || length + more_length <= 0) {
        return RTN_OK;
    }
    // Without a wanted list each column is observed; with one, a column outside its range is
    // skipped like an unwanted one.
    if (o->wanted != nullptr && (column < 0 || column >= o->wanted_count || o->wanted[column] == 0)) {
        return RTN_OK;
    }
    out.pieces.clear();
    add_pieces(out, row_offset, length);
    if (more_length > 0) {
        add_pieces(out, more_offset, more_length);
    }
    observed_value v;
    v.plan = &out.plan;
    v.column = column;
    v.row = row;
    v.pieces = out.pieces.data();
    v.piece_count = static_cast<int32_t>(out.pieces.size());
    return o->value(o->self, v);
}

// A LOB chunk comes with its own dump offset, so the recorded places are not consulted.
int rows_observe_lob(row_output& out, int column, uint64_t row, int64_t lob_offset, int64_t dump_offset,
                     int32_t length)
{
    value_observer* o = out.hooks->observer;
    if (o->lob_chunk == nullptr || length <= 0) {
        return RTN_OK;
    }
    observed_lob_chunk c;
    c.plan = &out.plan;
    c.column = column;
    c.row = row;
    c.lob_offset = lob_offset;
    c.piece = dump_piece{dump_offset, length};
    return o->lob_chunk(o->self, c);
}

// consumed_to is a high-water mark: an end at or below it reports nothing, so repeated or
// overlapping calls do not hand the same bytes over twice.
int rows_consumed(row_output& out, int64_t end, consumed_role role)
{
    if (!rows_observing(&out) || end <= out.consumed_to) {
        return RTN_OK;
    }
    value_observer* o = out.hooks->observer;
    int rc = RTN_OK;
    // Pieces stay within 32-bit lengths.
    while (rc == RTN_OK && out.consumed_to < end) {
        // From 0 to an end of 2.5 GiB this makes three pieces: 1 GiB, 1 GiB and 512 MiB.
        const int64_t n = std::min<int64_t>(end - out.consumed_to, 1 << 30);
        if (o->consumed != nullptr) {
            rc = o->consumed(o->self, dump_piece{out.consumed_to, static_cast<int32_t>(n)}, role);
        }
        // Moves on even when the observer failed, so the piece it refused is not offered again.
        out.consumed_to += n;
    }
    return rc;
}

// Needs a plan to pass along, so nothing is reported when plan_table failed for the table.
int rows_metadata_end(row_output& out, int64_t offset)
{
    if (!rows_observing(&out) || out.hooks->observer->metadata_end == nullptr || !out.planned) {
        return RTN_OK;
    }
    return out.hooks->observer->metadata_end(out.hooks->observer->self, out.plan, offset);
}

// planned outlives rows_table_end, which clears only begun and to_sink, so this may also be called
// after it.
int rows_table_data_end(row_output& out, int64_t offset)
{
    if (!rows_observing(&out) || out.hooks->observer->table_data_end == nullptr || !out.planned) {
        return RTN_OK;
    }
    return out.hooks->observer->table_data_end(out.hooks->observer->self, out.plan, offset);
}
