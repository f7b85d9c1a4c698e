// Worker threads for the rows of large tables; see pipeline_run.h.
#include "rows/pipeline_run.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/run_output.h"
#include "rows/row_output.h"
#include "values/charset_converter.h"
#include "values/value.h"

namespace {

// A table's first rows stay on the reader thread: most tables are small, and a worker
// copies the table's description before its first batch.
constexpr uint64_t SINGLE_ROWS = 256;
// A batch is handed over at this many rows or bytes: large enough that the hand-over
// costs nothing per row, small enough that the ring stays a few megabytes.
constexpr size_t BATCH_ROWS = 1024;
constexpr size_t BATCH_BYTES = 256 * 1024;
constexpr int MOST_THREADS_BY_DEFAULT = 8;

// One row taken the ordinary way (its bytes in the batch), or a span of rows found by
// their lengths (in one of the batch's held blocks), and the reader state the row parser
// reads (rows in a row mostly leave the reader in the same state: it is kept once for
// them).
struct taken_row {
    size_t offset;   // in the batch's bytes, or the span's address in a held block
    int32_t length;  // the row's length, or the span's bytes
    int32_t values;  // the row's value count (the reader state's col_ct), or the span's rows
    uint32_t state;  // in the batch's states
    bool span;       // false for a row taken the ordinary way
    int16_t head;    // the span's
    int16_t tail;
    uint32_t mark_at;  // the span's first mark in the batch's marks
    int64_t row_end;  // where the reader stood in the dump after the row (the span)
};

// The row a worker could not parse, for the reader thread to parse again.
struct failed_row {
    const unsigned char* bytes = nullptr;
    int32_t length = 0;
    int32_t values = 0;
    uint32_t state = 0;
    int64_t row_end = 0;
};

// The reader thread fills a batch while workers format earlier ones: what each side
// writes row by row lies on cache lines of its own, or every row would wait for the
// line to come back from the other core.
struct alignas(64) batch {
    text_buffer bytes;  // the bytes of rows taken the ordinary way, one after the other
    // Rows found by their lengths are read where they stand in the dump's read blocks,
    // which the batch holds until it is written.
    std::vector<read_block_ptr> held;
    size_t held_bytes = 0;  // bytes of those rows
    // Never more than BATCH_ROWS: a plain array, copied from the reader's staged entries
    // when the batch is handed over.
    std::unique_ptr<taken_row[]> rows = std::make_unique<taken_row[]>(BATCH_ROWS);
    std::unique_ptr<lane_mark[]> marks = std::make_unique<lane_mark[]>(BATCH_ROWS);  // by row, for spans
    size_t row_count = 0;  // entries in rows
    size_t row_total = 0;  // rows in them
    std::vector<dump> states;  // record_length 0: each row has its own
    int32_t row_ct_before = 0;  // the option's row_ct before the batch's first row
    uint64_t record_ct_before = 0;  // the table's record_ct before it
    uint64_t generation = 0;  // which table snapshot its rows belong to
    row_parser parse = nullptr;  // the reader's parser for all its rows
    // The worker's side.
    alignas(64) text_buffer out;  // the formatted lines of rows [0, failed_at)
    int32_t failed_at = -1;   // first row a worker could not parse, -1 for none
    failed_row failure;       // that row
    uint64_t replaced = 0;    // values of rows [0, failed_at) whose characters were replaced
    alignas(64) bool done = false;  // guarded by the pipeline's lock
};

// A worker's own copy of the options and the table, and its own record: the reader
// thread writes the run's counts into the options row by row, and a worker that read
// the same cache lines would stall it on every row.
struct worker_state {
    std::unique_ptr<option> opt = std::make_unique<option>();
    std::unique_ptr<table> tbl = std::make_unique<table>();
    row_text_plan text;
    uint64_t generation = 0;
    record rec{};
    ~worker_state() { values_free(&rec); }
};

const unsigned char* row_bytes(const batch& b, const taken_row& r)
{
    if (r.span) return reinterpret_cast<const unsigned char*>(r.offset);
    return reinterpret_cast<const unsigned char*>(b.bytes.data()) + r.offset;
}

}  // namespace

struct row_pipeline {
    const option* opt = nullptr;
    pipeline_work work;
    // The workers, their ring and the table snapshot are made when a table's rows first go
    // to them: a run of small tables (most dumps, every fuzzing input) starts no thread
    // and clears no table record.
    int worker_count = 0;
    bool single_only = false;  // the workers could not be started
    std::vector<std::thread> workers;
    std::vector<std::unique_ptr<batch>> ring;
    size_t head = 0;        // oldest batch handed over and not yet written
    size_t tail = 0;        // batches handed over so far
    bool filling = false;   // ring[tail % size] takes rows
    batch* current = nullptr;  // that batch while filling
    std::mutex lock;
    std::condition_variable work_ready;
    std::condition_variable batch_done;
    std::deque<batch*> queue;  // handed over, not yet taken by a worker
    bool stopping = false;
    // The options and the current table as the workers see them, copied when the
    // table's rows are first handed over.
    std::unique_ptr<option> opt_snapshot;
    std::unique_ptr<table> snapshot;
    row_text_plan text;  // the table's plan for delimited text, copied with it
    uint64_t generation = 0;
    // Reader side.
    bool engaged = false;       // the current table's rows go to the workers
    // Rows found by their lengths may take the lane (pipeline_lane_span): nothing but
    // the rows' output watches them (no row limit, progress hook, observer or watch).
    bool lane_allowed = false;
    // The block the filling batch held last: lane rows are not copied, the batch keeps
    // their read blocks (copying them, even in one piece, took a fifth of the reader
    // thread's time).
    const unsigned char* held_block = nullptr;
    // The filling batch's entries are kept here and copied into it in one piece when it
    // is handed over: written one by one into the batch, each entry waited for its line
    // to come back from the core of the worker that read it when the batch last went
    // round the ring.
    std::unique_ptr<taken_row[]> staged = std::make_unique<taken_row[]>(BATCH_ROWS);
    std::unique_ptr<lane_mark[]> staged_marks = std::make_unique<lane_mark[]>(BATCH_ROWS);
    uint64_t table_rows = 0;    // rows taken for the current table
    bool failed = false;
    int failure = RTN_OK;
    int64_t failed_row_end = 0;  // the failed row's row_end
    const option* run_opt = nullptr;  // for writing and reporting, from the rows taken
    table* tbl = nullptr;
    pipeline_row_way single = nullptr;
    row_parser parse = nullptr;
    // A failed row is parsed again into this record: the reader's own may be gone by
    // the time the table ends.
    record replay{};
    ~row_pipeline() { values_free(&replay); }

    batch& slot(size_t i) { return *ring[i % ring.size()]; }
};

namespace {

void parse_batch(row_pipeline& p, worker_state& w, batch& b)
{
    if (w.generation != b.generation) {
        *w.opt = *p.opt_snapshot;
        *w.tbl = *p.snapshot;
        w.text = p.text;
        w.generation = b.generation;
        if (values_reserve(&w.rec, std::max(w.tbl->column_ct, 1)) != RTN_OK) {
            b.failed_at = 0;  // the reader thread parses it again and says why
            return;
        }
    }
    const option* opt = w.opt.get();
    // Replaced characters count for the run only in rows that are written: a row's
    // count joins the batch's once the row is through.
    uint64_t row_replaced = 0;
    uint64_t replaced = 0;
    qln_hold_replaced_values(&row_replaced);
    int32_t at = 0;  // rows of the batch done
    // One row: straight from its bytes where the table's plan allows it; a row the plan
    // leaves takes the parser and the writer's format.
    auto one_row = [&](dump& d, const unsigned char* row) {
        if (!(w.text.usable && w.text.texter(w.text, opt, &d, w.tbl.get(), row, b.out))) {
            if (b.parse(opt, &d, w.tbl.get(), row, &w.rec) != RTN_OK) return false;
            p.work.format(opt, &d, w.tbl.get(), &w.rec, b.out);
        }
        replaced += row_replaced;
        row_replaced = 0;
        ++at;
        return true;
    };
    for (size_t i = 0; i < b.row_count && b.failed_at < 0; ++i) {
        const taken_row& r = b.rows[i];
        dump d = b.states[r.state];
        d.rows = nullptr;  // no hooks on a worker: the reader keeps them
        if (!r.span) {
            d.record_length = r.length;
            d.col_ct = r.values;
            if (!one_row(d, row_bytes(b, r))) {
                b.failed_at = at;
                b.failure = {row_bytes(b, r), r.length, r.values, r.state, r.row_end};
            }
            continue;
        }
        // A span: its rows one after the other, by their marks.
        const unsigned char* next = row_bytes(b, r);
        const unsigned char* const end = next + r.length;
        const lane_mark* mark = b.marks.get() + r.mark_at;
        for (int32_t k = 0; k < r.values; ++k) {
            const unsigned char* values = next + r.head;
            d.record_length = mark[k].length;
            d.col_ct = mark[k].values;
            next = values + mark[k].length + r.tail;
            if (!one_row(d, values)) {
                b.failed_at = at;
                b.failure = {values, mark[k].length, mark[k].values, r.state, r.row_end - (end - next)};
                break;
            }
        }
    }
    qln_hold_replaced_values(nullptr);
    b.replaced = replaced;
}

void work_loop(row_pipeline* p)
{
    worker_state w;
    for (;;) {
        batch* b = nullptr;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->work_ready.wait(hold, [p] { return p->stopping || !p->queue.empty(); });
            if (p->queue.empty()) return;
            b = p->queue.front();
            p->queue.pop_front();
        }
        parse_batch(*p, w, *b);
        {
            std::lock_guard<std::mutex> hold(p->lock);
            b->done = true;
        }
        p->batch_done.notify_all();
    }
}

int fail(row_pipeline& p, int rc)
{
    p.failed = true;
    p.failure = rc;
    return rc;
}

// A row a worker could not parse goes the single-threaded way, which reports it.
int report_failed_row(row_pipeline& p, batch& b)
{
    const option* opt = p.run_opt;
    // The counts stop before the failed row, as on one thread.
    opt->out->row_ct = b.row_ct_before + b.failed_at;
    p.tbl->record_ct = b.record_ct_before + static_cast<uint64_t>(b.failed_at);
    const failed_row& r = b.failure;
    p.failed_row_end = r.row_end;
    dump d = b.states[r.state];
    d.record_length = r.length;
    d.col_ct = r.values;
    int rc = values_reserve(&p.replay, std::max(p.tbl->column_ct, 1));
    if (rc == RTN_OK) rc = p.single(b.parse, opt, &d, p.tbl, r.bytes, &p.replay);
    if (rc == RTN_OK) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(row pipeline: row %d decoded again)",
                      opt->out->row_ct);
        rc = RTN_ERROR;
    }
    return rc;
}

// Writes the oldest batch once its worker is done with it (waiting when asked to), and
// frees its place in the ring. After a failure batches are only waited for.
bool write_oldest(row_pipeline& p, bool wait, int* rc)
{
    batch& b = p.slot(p.head);
    {
        std::unique_lock<std::mutex> hold(p.lock);
        if (!b.done && !wait) return false;
        p.batch_done.wait(hold, [&b] { return b.done; });
    }
    if (!p.failed) {
        qln_add_replaced_values(b.replaced);
        int written = run_output_write(p.run_opt, b.out.data(), b.out.size());
        if (written != RTN_OK) {
            *rc = fail(p, written);
        } else if (b.failed_at >= 0) {
            *rc = fail(p, report_failed_row(p, b));
        }
    }
    b.row_count = 0;
    b.row_total = 0;
    b.held.clear();
    b.held_bytes = 0;
    b.states.clear();
    b.bytes.reset(2 * BATCH_BYTES);  // memory one very long row took goes back
    b.out.reset(4 * BATCH_BYTES);
    b.failed_at = -1;
    b.replaced = 0;
    b.done = false;
    ++p.head;
    return true;
}

void hand_over(row_pipeline& p)
{
    p.held_block = nullptr;
    batch& b = p.slot(p.tail);
    std::memcpy(b.rows.get(), p.staged.get(), b.row_count * sizeof(taken_row));
    std::memcpy(b.marks.get(), p.staged_marks.get(), b.row_total * sizeof(lane_mark));
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.queue.push_back(&b);
    }
    p.work_ready.notify_one();
    p.filling = false;
    p.current = nullptr;
    ++p.tail;
}

// The batch taking rows; makes room in the ring when it is full.
[[gnu::noinline]] int start_batch(row_pipeline& p, batch** out)
{
    int rc = RTN_OK;
    while (rc == RTN_OK && p.tail - p.head >= p.ring.size()) write_oldest(p, true, &rc);
    if (rc != RTN_OK) return rc;
    batch& b = p.slot(p.tail);
    b.generation = p.generation;
    b.row_ct_before = p.run_opt->out->row_ct;
    b.record_ct_before = p.tbl->record_ct;
    b.parse = p.parse;
    p.filling = true;
    p.current = &b;
    *out = &b;
    return RTN_OK;
}

inline int filling_batch(row_pipeline& p, batch** out)
{
    if (!p.filling) return start_batch(p, out);
    *out = p.current;
    return RTN_OK;
}

using state_piece = uint64_t __attribute__((vector_size(16)));

state_piece piece_at(const unsigned char* at)
{
    state_piece p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

// The differing bits of two records' whole pieces, every piece in one expression (no
// loop to run for each row).
template <size_t... I>
state_piece piece_differences(const unsigned char* a, const unsigned char* b, std::index_sequence<I...>)
{
    return ((piece_at(a + I * sizeof(state_piece)) ^ piece_at(b + I * sizeof(state_piece))) | ...);
}

// Whether a row leaves the reader in the state the batch keeps last (the row's length
// aside): rows in a row mostly do, and are then not copied one by one. The batch's copy
// takes the row's length for the compare, which goes piece by piece over the whole
// record (padding included: states are copied whole, and the readers' records start
// zeroed), a fraction of a library call's cost.
bool same_state(std::vector<dump>& states, const dump& d)
{
    if (states.empty()) return false;
    dump& last = states.back();
    last.record_length = d.record_length;
    last.col_ct = d.col_ct;
    const auto* a = reinterpret_cast<const unsigned char*>(&last);
    const auto* b = reinterpret_cast<const unsigned char*>(&d);
    constexpr size_t pieces = sizeof(dump) / sizeof(state_piece);
    const state_piece differ = piece_differences(a, b, std::make_index_sequence<pieces>{});
    uint64_t rest = differ[0] | differ[1];
    size_t i = pieces * sizeof(state_piece);
    if (i + sizeof(uint64_t) <= sizeof(dump)) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        rest |= x ^ y;
        i += sizeof x;
    }
    for (; i < sizeof(dump); ++i) rest |= static_cast<uint64_t>(a[i] ^ b[i]);
    return rest == 0;
}

void keep_state(std::vector<dump>& states, const dump& d)
{
    states.emplace_back();
    std::memcpy(&states.back(), &d, sizeof d);  // whole, padding too, for same_state
}

bool start_workers(row_pipeline& p)
{
    if (!p.workers.empty() || p.single_only) return !p.single_only;
    p.opt_snapshot = std::make_unique<option>();
    p.snapshot = std::make_unique<table>();
    // Two batches per worker keep every worker busy while the reader writes one.
    p.ring.resize(static_cast<size_t>(2 * p.worker_count + 2));
    for (auto& b : p.ring) b = std::make_unique<batch>();
    try {
        for (int i = 0; i < p.worker_count; ++i) p.workers.emplace_back(work_loop, &p);
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> hold(p.lock);
            p.stopping = true;
        }
        p.work_ready.notify_all();
        for (auto& t : p.workers) t.join();
        p.workers.clear();
        p.single_only = true;
    }
    return !p.single_only;
}

void engage(row_pipeline& p, const option* opt, const dump* dp, const table* tbl)
{
    *p.opt_snapshot = *opt;
    *p.snapshot = *tbl;
    p.text = dp->rows->text;
    ++p.generation;
    p.engaged = true;
    const row_hooks* hooks = dp->rows->hooks;
    p.lane_allowed = opt->max_rows <= 0 && p.work.watch == nullptr && hooks->progress == nullptr &&
                     hooks->observer == nullptr;
}

bool batch_full(const batch& b)
{
    return b.row_count >= BATCH_ROWS || b.row_total >= BATCH_ROWS || b.bytes.size() + b.held_bytes >= BATCH_BYTES;
}

// After a batch is full: hands it over and writes the batches done by now, so that the
// output keeps flowing.
int batch_taken(row_pipeline& p)
{
    int rc = RTN_OK;
    hand_over(p);
    while (rc == RTN_OK && p.head != p.tail && write_oldest(p, false, &rc)) {
    }
    return rc;
}

}  // namespace

int pipeline_threads(const option* opt)
{
    if (opt->threads > 0) return opt->threads;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // A large table's blocks are read ahead on a thread of its own, which copies the file
    // as fast as the rows go: with a core of its own, no busy thread waits for one (on 8
    // cores the reader and 6 workers then go at about the same pace). Two cores keep a
    // worker all the same.
    return std::clamp(cores > 2 ? cores - 1 : cores, 1, MOST_THREADS_BY_DEFAULT);
}

row_pipeline* pipeline_start(const option* opt, const pipeline_work& work, int threads)
{
    if (threads < 2 || work.format == nullptr) return nullptr;
    auto p = std::make_unique<row_pipeline>();
    p->opt = opt;
    p->work = work;
    p->worker_count = threads - 1;
    return p.release();
}

void pipeline_stop(row_pipeline* p)
{
    if (p == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->stopping = true;
    }
    p->work_ready.notify_all();
    for (auto& t : p->workers) t.join();
    delete p;
}

row_pipeline* rows_pipeline(const row_output* out)
{
    return out != nullptr && out->hooks != nullptr ? out->hooks->pipeline : nullptr;
}

int pipeline_take_row(row_pipeline& p, row_parser parse, const option* opt, dump* dp, table* tbl,
                      const unsigned char* row, record* rec, pipeline_row_way single)
{
    if (p.failed) return p.failure;
    p.run_opt = opt;
    p.tbl = tbl;
    p.single = single;
    if (!p.engaged) {
        // Header lines come with a table's first row, on the single path.
        if (++p.table_rows <= SINGLE_ROWS || opt->out->row_ct == 0 || !start_workers(p)) {
            return single(parse, opt, dp, tbl, row, rec);
        }
        engage(p, opt, dp, tbl);
        p.parse = parse;
    }
    batch* b = nullptr;
    int rc = filling_batch(p, &b);
    if (rc != RTN_OK) return rc;
    const auto length = static_cast<size_t>(std::max(dp->record_length, 0));
    const size_t offset = b->bytes.size();
    b->bytes.append(reinterpret_cast<const char*>(row), length);
    if (!same_state(b->states, *dp)) keep_state(b->states, *dp);
    p.staged[b->row_count++] = taken_row{offset, static_cast<int32_t>(length), dp->col_ct,
                                        static_cast<uint32_t>(b->states.size() - 1), false, 0, 0, 0,
                                        dp->rows->row_end};
    ++b->row_total;
    ++opt->out->row_ct;
    if (p.work.watch != nullptr) p.work.watch(p.work.watch_context, dp, tbl);
    if (batch_full(*b)) rc = batch_taken(p);
    return rc;
}

namespace {

row_pipeline* lane_of(row_output& out, const table* tbl)
{
    row_pipeline* p = out.hooks != nullptr ? out.hooks->pipeline : nullptr;
    if (p == nullptr || !p->engaged || !p->lane_allowed || p->failed || p->tbl != tbl) return nullptr;
    return p;
}

}  // namespace

int32_t pipeline_lane_room(row_output& out, const table* tbl, lane_mark** marks, size_t* bytes)
{
    const row_pipeline* p = lane_of(out, tbl);
    if (p == nullptr) return 0;
    const batch* b = p->filling ? p->current : nullptr;
    const size_t taken = b != nullptr ? b->bytes.size() + b->held_bytes : 0;
    const size_t rows = b != nullptr ? b->row_total : 0;
    *bytes = BATCH_BYTES - std::min(taken, BATCH_BYTES - 1);
    *marks = p->staged_marks.get() + rows;
    return static_cast<int32_t>(BATCH_ROWS - rows);
}

int pipeline_lane_span(row_output& out, const option* opt, const dump* dp, table* tbl, const read_block_ptr& block,
                       const lane_span& span)
{
    row_pipeline& p = *out.hooks->pipeline;
    batch* b = nullptr;
    int rc = filling_batch(p, &b);
    if (rc != RTN_OK) return rc;
    if (!same_state(b->states, *dp)) keep_state(b->states, *dp);
    // The batch holds the rows' read block and reads them where they stand.
    if (block.get() != p.held_block) {
        b->held.push_back(block);
        p.held_block = block.get();
    }
    const auto bytes = static_cast<int32_t>(span.end - span.first);
    p.staged[b->row_count++] = taken_row{reinterpret_cast<uintptr_t>(span.first), bytes, span.rows,
                                        static_cast<uint32_t>(b->states.size() - 1), true,
                                        static_cast<int16_t>(span.head), static_cast<int16_t>(span.tail),
                                        static_cast<uint32_t>(b->row_total), span.end_pos};
    b->row_total += static_cast<size_t>(span.rows);
    b->held_bytes += static_cast<size_t>(bytes);
    opt->out->row_ct += span.rows;
    tbl->record_ct += static_cast<uint64_t>(span.rows);
    return batch_full(*b) ? batch_taken(p) : RTN_OK;
}

int pipeline_sync(row_output& out)
{
    row_pipeline* p = rows_pipeline(&out);
    if (p == nullptr) return RTN_OK;
    if (p->filling) hand_over(*p);
    int rc = RTN_OK;
    while (p->head != p->tail) write_oldest(*p, true, &rc);
    p->engaged = false;
    p->table_rows = 0;
    return p->failed ? p->failure : RTN_OK;
}

int pipeline_end_table(row_output& out, int64_t* failed_row_end)
{
    int rc = pipeline_sync(out);
    row_pipeline* p = rows_pipeline(&out);
    if (p != nullptr) {
        if (p->failed) *failed_row_end = p->failed_row_end;
        p->failed = false;
        p->failure = RTN_OK;
    }
    return rc;
}
