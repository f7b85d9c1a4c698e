#include "mask/mask_row_walk.h"

#include <algorithm>
#include <vector>

#include "core/codes.h"
#include "datapump/expdp_data.h"
#include "datapump/expdp_skim.h"

namespace {

// Types whose values each take one entry of the row, as the reader's row parser cuts
// them: with only these, the n-th entry is the n-th column.
bool takes_one_entry(int type)
{
    switch (type) {
    case COL_CHAR: case COL_NCHAR: case COL_VARCHAR: case COL_NVARCHAR:
    case COL_NUMBER: case COL_FLOAT: case COL_LONG: case COL_RAW:
    case COL_DATE: case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ:
    case COL_INTERVAL_YEAR_MONTH: case COL_INTERVAL_DAY_SECOND:
    case COL_BINARY_FLOAT: case COL_BINARY_DOUBLE: case COL_BFILE: case COL_ROWID:
        return true;
    default:
        return false;
    }
}

bool walkable(const table& tbl)
{
    if (tbl.lob_column_ct != 0 || tbl.is_long_taw != 0 || tbl.column_ct <= 0) return false;
    for (int c = 0; c < tbl.column_ct; ++c) {
        if (!takes_one_entry(tbl.columns[c].type)) return false;
    }
    return true;
}

// What the walk needs of a column: the rule bound to it (none: nullptr) and the kind of
// its bytes.
struct column_plan {
    const mask_rule* rule;
    mask_target target;
};

struct row_walk {
    mask_pass* p;
    const table& tbl;
    uint64_t pos;
    uint8_t* at = nullptr;  // the byte at pos in the copier's window
    size_t held = 0;        // bytes the window holds from pos on
    std::vector<column_plan> columns;
    mask_batch batch;  // ruled values found, not yet handed to the workers
};

// Hands the values found so far to the workers: when the batch is full, and before the
// window may move (the window goes to the writer with the mark of its last batch).
void hand_over(row_walk& w)
{
    if (w.batch.count == 0) return;
    w.p->workers->submit(std::move(w.batch));
    w.batch = w.p->workers->take_batch();
}

int view(row_walk& w, size_t n)
{
    hand_over(w);
    mask_copier& c = w.p->copier;
    return mask_copier_view(&c, w.pos, n, &w.at, &w.held, w.p->opt->out->message, sizeof w.p->opt->out->message);
}

// The plain row at `row` (`held` bytes from it on) whose length word matches its values:
// its length, with its ruled values written from `jobs` on and their number in *found.
// 0 for anything else.
size_t take_row(const column_plan* columns, int column_ct, uint8_t* row, size_t held, mask_job* jobs, size_t* found)
{
    const size_t length = static_cast<size_t>(row[1] << 8 | row[2]);
    if (length < 5 || length > held) return 0;
    size_t count = 0;
    size_t longest = 0;
    int values = 0;
    int value_bytes = 0;
    bool ok = expdp_skim_row(row, row + length, column_ct, &values, &value_bytes,
                             [&](int column, size_t offset, size_t n) {
                                 longest = std::max(longest, n);
                                 const column_plan& c = columns[column];
                                 if (c.rule == nullptr) return;
                                 mask_job& j = jobs[count++];
                                 j.bytes = row + offset;
                                 j.rule = c.rule;
                                 j.target = c.target;
                                 j.length = static_cast<uint32_t>(n);
                             });
    // FE FF stands for NULL to the row parser: a length that high is the reader's case.
    if (!ok || longest >= 0xFF00 || values != row[3] || static_cast<size_t>(value_bytes) + 4 != length) return 0;
    *found = count;
    return length;
}

// The row at pos, as take_row, its ruled values added to the batch (left as it was when
// the row is not taken).
size_t plain_row(row_walk& w)
{
    if (w.batch.count >= mask_workers::batch_size()) hand_over(w);
    size_t found = 0;
    const size_t length =
        take_row(w.columns.data(), w.tbl.column_ct, w.at, w.held, w.batch.jobs.get() + w.batch.count, &found);
    w.batch.count += found;
    return length;
}

// The plain rows held whole in the window, one after another, until anything else (left
// to the walk's general step). The walk's place stays in locals here: stores into the
// batch could otherwise change it, to the compiler.
void walk_held_rows(row_walk& w, bool* between_rows)
{
    const column_plan* columns = w.columns.data();
    const int column_ct = w.tbl.column_ct;
    mask_job* const jobs = w.batch.jobs.get();
    const size_t full = mask_workers::batch_size();
    uint8_t* at = w.at;
    size_t held = w.held;
    size_t count = w.batch.count;
    while (held >= 5 && count < full && expdp_one_piece_flag(at[0])) {
        size_t found = 0;
        const size_t length = take_row(columns, column_ct, at, held, jobs + count, &found);
        if (length == 0) break;
        count += found;
        at += length;
        held -= length;
    }
    const size_t walked = w.held - held;
    if (walked == 0) return;
    w.at = at;
    w.held = held;
    w.pos += walked;
    w.batch.count = count;
    w.p->masked_to = w.pos;
    *between_rows = true;
}

// The end mark at pos: the rest of its block must hold only zeros and end marks, as
// the reader demands. The block boundary after it, or 0 when the reader should judge.
uint64_t rows_end(row_walk& w, int* rc)
{
    const auto block_end = static_cast<uint64_t>(expdp_next_block(static_cast<int64_t>(w.pos + 1)));
    if (block_end > w.p->copier.in_size) return 0;
    *rc = view(w, static_cast<size_t>(block_end - w.pos));
    if (*rc != RTN_OK) return 0;
    const uint8_t* tail = w.at + 1;
    const uint8_t* tail_end = w.at + (block_end - w.pos);
    bool clean = std::all_of(tail, tail_end, [](uint8_t b) { return b == 0 || b == 0xFF; });
    return clean ? block_end : 0;
}

}  // namespace

namespace {

int walk(row_walk& w, uint64_t* table_end, bool* walked)
{
    mask_pass* p = w.p;
    const uint64_t size = p->copier.in_size;
    bool between_rows = false;
    for (;;) {
        walk_held_rows(w, &between_rows);
        if (w.held < 4) {
            // A row's header and length word, and as much behind them as the window holds.
            if (size - w.pos < 4) return RTN_OK;
            int rc = view(w, 4);
            if (rc != RTN_OK) return rc;
        }
        const uint8_t flag = w.at[0];
        if ((flag == 0 && between_rows) || flag == 0xFF) {
            int rc = RTN_OK;
            uint64_t end = rows_end(w, &rc);
            if (rc != RTN_OK) return rc;
            if (end == 0) return RTN_OK;
            *table_end = end;
            *walked = true;
            return RTN_OK;
        }
        if (flag == 0) {
            // Zeros in front of the first row: the reader passes over them.
            ++w.pos;
            ++w.at;
            --w.held;
            p->masked_to = w.pos;
            continue;
        }
        if (!expdp_one_piece_flag(flag)) return RTN_OK;
        const size_t want = static_cast<size_t>(w.at[1] << 8 | w.at[2]);
        if (want > w.held && want <= size - w.pos) {
            int rc = view(w, want);
            if (rc != RTN_OK) return rc;
        }
        const size_t length = plain_row(w);
        if (length == 0) return RTN_OK;
        w.pos += length;
        w.at += length;
        w.held -= length;
        p->masked_to = w.pos;
        between_rows = true;
    }
}

}  // namespace

int mask_walk_rows(mask_pass* p, const table& tbl, uint64_t start, uint64_t* table_end, bool* walked)
{
    *walked = false;
    p->masked_to = start;
    if (!walkable(tbl)) return RTN_OK;
    if (!p->workers) {
        p->workers = std::make_unique<mask_workers>(*p->ms, mask_worker_threads());
        p->copier.fence = p->workers.get();
    }
    row_walk w{p, tbl, start, nullptr, 0, {}, p->workers->take_batch()};
    w.columns.resize(static_cast<size_t>(tbl.column_ct));
    for (size_t c = 0; c < w.columns.size(); ++c) {
        const int r = p->column_rule[c];
        w.columns[c] = {r >= 0 ? &p->ms->rules[static_cast<size_t>(r)] : nullptr, p->targets[c]};
    }
    // The workers take the generator's draws in dump order from here, and hand it back
    // for the reader, should it go on with the table.
    p->workers->set_generator(p->rng->state);
    int rc = walk(w, table_end, walked);
    hand_over(w);
    p->rng->state = p->workers->generator();
    return rc;
}
