// Rows of a large table decoded and formatted on worker threads. The reader thread
// keeps cutting rows; it copies each row's bytes (and the reader state the row parser
// reads) into a batch, hands full batches to the workers through a bounded ring, and
// writes finished batches in their order. Workers parse into their own record and
// format into the batch's own buffer, so they share nothing but the read-only options.
//
// What comes out is what the single-threaded path gives: the row count is kept by the
// reader as each row is taken, row limits are checked before a row is taken, the first
// rows of every table take the single-threaded path (headers, small tables), and a row
// a worker cannot decode is parsed again on the reader thread by the single-threaded
// path, which then reports it with its usual message.
#pragma once

#include <cstdint>

#include "core/byte_reader.h"
#include "core/records.h"
#include "core/text_buffer.h"
#include "rows/row_end.h"

struct row_output;
struct row_pipeline;

// A row's whole way on one thread: parse, hand to the run's writer, report a failure.
using pipeline_row_way = int (*)(row_parser parse, const option* opt, dump* dp, table* tbl, const unsigned char* row,
                                 record* rec);

// What a run plugs in. format runs on worker threads, as does the reader's row parser
// (given with each row), and may touch only the dump, table and record it is given (and
// read the options); watch runs on the reader thread for every row taken.
struct pipeline_work {
    void (*format)(const option* opt, const dump* dp, const table* tbl, const record* rec, text_buffer& out) = nullptr;
    void (*watch)(void* context, const dump* dp, const table* tbl) = nullptr;
    void* watch_context = nullptr;
};

// A pipeline of `threads` - 1 workers (the reader thread is the other one), started when
// a table's rows first go to them. Null for fewer than 2 threads; when the threads cannot
// be started, the rows stay on the single-threaded path.
row_pipeline* pipeline_start(const option* opt, const pipeline_work& work, int threads);

// Joins the workers and frees everything. Rows still held are dropped: a run ends a
// table (pipeline_sync) before it ends.
void pipeline_stop(row_pipeline* p);

// The thread count a run asks for: THREADS=n, else the machine's cores less the one
// that reads ahead (from 3 cores on), at most 8.
int pipeline_threads(const option* opt);

// The pipeline of a walk's hooks, or null.
row_pipeline* rows_pipeline(const row_output* out);

// Takes one complete row in place of `single`, the single-threaded way (used as it is
// for a table's first rows and to report a row a worker could not decode). Counts the
// row in row_ct. Returns RTN_OK, or the code of an earlier row's failure (with its
// message in the option's message) or of a failed write.
int pipeline_take_row(row_pipeline& p, row_parser parse, const option* opt, dump* dp, table* tbl,
                      const unsigned char* row, record* rec, pipeline_row_way single);

// The lane for rows a reader finds by their lengths alone (skimmed): the reader hands
// over spans of such rows, one after the other in its read block, with each row's
// length and value count, as if it had ended every one the ordinary way (counted in
// row_ct and the table's record_ct). The rows are not copied: the batch holds the
// reader's read block until they are written (the reader fills only blocks nobody else
// holds).

// A skimmed row's values: their length in the row buffer's layout and their count.
struct lane_mark {
    int32_t length;
    int32_t values;
};

// Rows one after the other: each has `head` bytes before its values and `tail` after
// them (a row header, an end word).
struct lane_span {
    const unsigned char* first;  // the first row's first byte
    const unsigned char* end;    // past the last row
    int32_t rows;
    int64_t end_pos;  // the dump position of `end`
    int32_t head;
    int32_t tail;
};

// How many rows the next span may hold, and about how many bytes (*bytes); the reader
// writes each row's mark into (*marks)[i]. 0 when rows of `tbl` must go the ordinary way
// (a table's first rows, a row limit, a hook that watches rows, a failure).
int32_t pipeline_lane_room(row_output& out, const table* tbl, lane_mark** marks, size_t* bytes);

// Takes a span of at most the room's rows, their marks written. `dp` is the reader state
// as the ordinary way would show it to the parser (is_end_record set) for every row of
// the span, the row's length and value count aside. RTN_OK, or a failure's code.
int pipeline_lane_span(row_output& out, const option* opt, const dump* dp, table* tbl, const read_block_ptr& block,
                       const lane_span& span);

// Waits for every row taken and writes them in order; the table's rows have ended (or
// its output is about to close). RTN_OK, or the first failure's code with its message.
// Does nothing for a walk without a pipeline.
int pipeline_sync(row_output& out);

// As pipeline_sync, for a run that goes on with the next table after a failed one (the
// Data Pump driver): the failure is handed over once, with the failed row's row_end
// (where a single thread would have stopped reading), and the next table starts clean.
// A failure stays otherwise, so that a reader that leaves a table on its own (damage)
// still meets the failure of a row before it.
int pipeline_end_table(row_output& out, int64_t* failed_row_end);
