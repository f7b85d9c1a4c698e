// Rows found and cut in one walk on one thread: where the read buffer holds rows of a
// table whose rows take the direct way (rows/row_text.h), a reader's one-pass cutter
// finds each row's end while it writes the row's line, so the row is walked once, not
// skimmed for its end first and cut after. A row the cutter finds anything unusual in
// (a length it would not skim, a value the direct way leaves, a row crossing the
// buffer's end) ends the run untouched, and the reader's own walk takes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/run_output.h"
#include "rows/row_output.h"
#include "rows/row_text_put.h"

// The read buffer's bytes a run may take rows from.
struct row_text_source {
    const unsigned char* buf = nullptr;  // the read buffer: every byte before len may be read
    size_t at = 0;                       // where the first row begins
    size_t len = 0;
    // The classic reader's limits: each value's longest length (-1: none), and the
    // number of values after which a row ends without an end word (direct path).
    const int* limits = nullptr;
    int32_t last = INT32_MAX;
};

// What a cutter found of the row it took.
struct row_text_cut {
    size_t consumed = 0;    // the row's bytes in the dump, header and end word included
    size_t values_at = 0;   // where its values begin, from the row's start
    int32_t length = 0;     // its values' bytes, as the row buffer would hold them
    int32_t values = 0;     // its value count
};

namespace row_text {

// The room a line may still need after a value, with `readable` bytes left to read and
// `fields` fields to come: no value on the direct way is longer than ROW_TEXT_LONGEST.
inline size_t rest_room(size_t readable, int fields)
{
    const auto most = static_cast<size_t>(ROW_TEXT_LONGEST) * static_cast<size_t>(fields);
    return line_room(readable < most ? readable : most, static_cast<size_t>(fields));
}

// Each column's longest value on a run, in `longest` (the way's, and below the reader's
// limit where it has one: `limits`, -1 for none; below `marks`, the first length that
// means something else), and the longest row they make with `length_bytes` before each
// value and `row_bytes` of header and end mark. A row starting that far from the read
// buffer's end lies in it whole, or is not one to take.
inline size_t longest_row(const row_text_plan& plan, const int* limits, uint32_t marks, size_t length_bytes,
                          size_t row_bytes, uint32_t* longest)
{
    size_t most = row_bytes;
    for (size_t d = 0; d < plan.columns.size(); ++d) {
        uint32_t n = std::min(plan.columns[d].longest, marks - 1);
        if (limits != nullptr) n = std::min(n, static_cast<uint32_t>(limits[d]));
        longest[d] = n;
        most += length_bytes + n;
    }
    return most;
}

}  // namespace row_text

// Whether a run may take the table's rows at all: a quick look before the call, on the
// reader's path for every row (the THREADS workers take the rows otherwise).
inline bool rows_text_may_run(const row_output& out)
{
    return out.text.usable && (out.hooks == nullptr || out.hooks->pipeline == nullptr);
}

// Whether rows may be taken now: the lane's conditions (rows_text_lane).
bool rows_text_open(const row_output& out, const option* opt);

// A run's rows counted as the lane counts them, and a failed write after the row at
// `row` (its values' `length` bytes) reported as for every row: returns `rc` or the
// reported failure.
int rows_text_count(const option* opt, dump* dp, table* tbl, int64_t rows, const unsigned char* row, int32_t length,
                    record* rec, int rc);

// Takes rows with `cut` (a reader's one-pass cutter: bool(near_end, plan, opt, source,
// at, out, row_text_cut*), near_end a std::bool_constant: true for a row that starts
// less than `most` bytes, the table's longest row, before the buffer's end) from src.at
// on while it takes them and the output takes their lines. Returns the bytes taken; *last
// is the last row taken (its consumed 0 when none). *rc is RTN_OK, or a failed write,
// reported (the failed row is among those taken).
template <class Cutter>
size_t rows_text_run(row_output& out, const option* opt, dump* dp, table* tbl, const row_text_source& src,
                     record* rec, row_text_cut* last, int* rc, size_t most, Cutter cut)
{
    *rc = RTN_OK;
    last->consumed = 0;
    if (!rows_text_open(out, opt)) return 0;
    const row_text_plan& plan = out.text;
    text_buffer& text = run_output_buffer(opt);
    const size_t gather = run_output_gather(opt);
    size_t at = src.at;
    size_t row = at;
    int64_t rows = 0;
    row_text_cut taken;
    int written = RTN_OK;
    while (written == RTN_OK && (src.len - at >= most ? cut(std::false_type{}, plan, opt, src, at, text, &taken)
                                                      : cut(std::true_type{}, plan, opt, src, at, text, &taken))) {
        row = at;
        at += taken.consumed;
        ++rows;
        if (text.size() >= gather) written = run_output_done(opt);
    }
    if (rows == 0) return 0;
    *last = taken;
    *rc = rows_text_count(opt, dp, tbl, rows, src.buf + row + taken.values_at, taken.length, rec, written);
    return at - src.at;
}
