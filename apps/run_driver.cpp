#include "apps/run_driver.h"

#include "classic/classic_driver.h"
#include "datapump/datapump_driver.h"
#include "rows/row_hooks.h"
#include "writers/csv_pipeline.h"
#include "writers/csv_writer.h"
#include "writers/sql_script.h"
#include "writers/table_bounds.h"
#include "writers/xlsx_writer.h"

namespace {

// The watched run's writer, watch and the sink it looks through; one run at a time.
struct watched_run {
    int (*writer)(const option* opt, dump* dp, table* tbl, record* rec) = nullptr;
    const run_watch* watch = nullptr;
    row_sink inner;
};
watched_run current;

int watched_row(const option* opt, dump* dp, table* tbl, record* rec)
{
    current.watch->row(current.watch->context, dp, tbl);
    return current.writer(opt, dp, tbl, rec);
}

int watched_begin(void*, const table_plan& plan)
{
    if (current.watch->table != nullptr) current.watch->table(current.watch->context, plan);
    return current.inner.begin != nullptr ? current.inner.begin(current.inner.self, plan) : RTN_OK;
}

// Rows a sink takes (a workbook's) pass no row writer: they are seen here.
int watched_sink_row(void*, const table_plan& plan, const row_view& row)
{
    if (current.watch->row != nullptr) current.watch->row(current.watch->context, nullptr, plan.source);
    return current.inner.row(current.inner.self, plan, row);
}

int watched_end(void*, const table_plan& plan, const table_end& end)
{
    return current.inner.end(current.inner.self, plan, end);
}

// `sink` as the run's sink, through the watch when there is one.
row_sink watched(const row_sink& sink)
{
    if (current.watch == nullptr) return sink;
    current.inner = sink;
    row_sink seen;
    seen.begin = watched_begin;
    seen.row = sink.row != nullptr ? watched_sink_row : nullptr;
    seen.end = sink.end != nullptr ? watched_end : nullptr;
    seen.wants_lobs = sink.wants_lobs;
    return seen;
}

bool is_workbook_run(const option* opt) { return opt->out_method == OUT_METHOD_EXCEL && opt->out_mode != OUT_MODE_LIST; }

int drive(option* opt, catalogue* cat)
{
    if (opt->dump_kind == DUMP_KIND_DATAPUMP) return datapump_convert(opt, cat);
    return classic_convert(opt, cat);
}

// Runs the reader with `sink` next to the caller's other hooks (the THREADS pipeline's
// among them); a caller's own sink is kept unless `replace`.
int drive_with(option* opt, catalogue* cat, const row_sink& sink, bool replace)
{
    row_hooks* caller = opt->out->hooks;
    if (!replace && caller != nullptr && caller->sink != nullptr) return drive(opt, cat);
    row_sink seen = watched(sink);
    row_hooks hooks = caller != nullptr ? *caller : row_hooks{};
    hooks.sink = &seen;
    opt->out->hooks = &hooks;
    int rc = drive(opt, cat);
    opt->out->hooks = caller;
    return rc;
}

// The sink of a run that writes text: SQL with LOB values takes the rows itself, so that
// the readers keep each row's LOB bytes for it; other outputs see only table bounds.
row_sink text_sink(option* opt)
{
    const bool converts = opt->out_mode == OUT_MODE_TABLE || opt->out_mode == OUT_MODE_FIRST ||
                          opt->out_mode == OUT_MODE_ALL;
    if (converts && opt->out_method == OUT_METHOD_SQL && opt->lob_inline) return sql_inline_lob_sink(opt);
    return table_bounds_sink(opt);
}

int run_bound(option* opt, catalogue* cat)
{
    if (!is_workbook_run(opt)) return drive_with(opt, cat, text_sink(opt), false);
    // One workbook for the run, fed as the run's row sink next to the caller's other hooks.
    // A caller that opened the book itself (the viewer, with its own notices) keeps it to
    // close; otherwise it is opened here and its warnings go to standard error.
    const bool own_book = opt->out->xlsx == nullptr;
    int rc = own_book ? xlsx_run_begin(opt, nullptr, xlsx_notice_sink{xlsx_notice_to_stderr, nullptr}) : RTN_OK;
    if (rc != RTN_OK) return rc;
    rc = drive_with(opt, cat, xlsx_row_sink(opt), true);
    return own_book ? xlsx_run_end(opt, rc) : rc;
}

}  // namespace

int run_driver(option* opt, catalogue* cat)
{
    return run_driver_watched(opt, cat, nullptr);
}

int run_driver_watched(option* opt, catalogue* cat, const run_watch* watch)
{
    bind_row_writer(opt);
    const bool rows_seen = watch != nullptr && watch->row != nullptr;
    csv_pipeline_scope threads(opt, rows_seen ? watch->row : nullptr, rows_seen ? watch->context : nullptr);
    if (watch == nullptr) return run_bound(opt, cat);
    current = {nullptr, watch, row_sink{}};
    if (rows_seen && opt->out->row_writer != nullptr) {
        current.writer = opt->out->row_writer;
        opt->out->row_writer = watched_row;
    }
    int rc = run_bound(opt, cat);
    if (current.writer != nullptr) opt->out->row_writer = current.writer;
    current = {};
    return rc;
}
