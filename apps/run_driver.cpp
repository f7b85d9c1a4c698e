#include "apps/run_driver.h"

#include "classic/classic_driver.h"
#include "datapump/datapump_driver.h"
#include "writers/csv_pipeline.h"
#include "writers/csv_writer.h"
#include "rows/row_hooks.h"
#include "writers/xlsx_writer.h"

namespace {

// The watched run's writer and watch; one run at a time.
struct watched_run {
    int (*writer)(option* opt, dump* dp, table* tbl, record* rec) = nullptr;
    row_watch watch = nullptr;
    void* context = nullptr;
};
watched_run current;

int watched_row(option* opt, dump* dp, table* tbl, record* rec)
{
    current.watch(current.context, dp, tbl);
    return current.writer(opt, dp, tbl, rec);
}

bool is_workbook_run(const option* opt) { return opt->out_method == OUT_METHOD_EXCEL && opt->out_mode != OUT_MODE_LIST; }

int drive(option* opt, catalogue* cat)
{
    if (opt->dump_kind == DUMP_KIND_DATAPUMP) return datapump_convert(opt, cat);
    return classic_convert(opt, cat);
}

int run_bound(option* opt, catalogue* cat)
{
    if (!is_workbook_run(opt)) return drive(opt, cat);
    // One workbook for the run, fed as the run's row sink next to the caller's other hooks.
    // A caller that opened the book itself (the viewer, with its own notices) keeps it to
    // close; otherwise it is opened here and its warnings go to standard error.
    const bool own_book = opt->xlsx == nullptr;
    int rc = own_book ? xlsx_run_begin(opt, nullptr, xlsx_notice_sink{xlsx_notice_to_stderr, nullptr}) : RTN_OK;
    if (rc != RTN_OK) return rc;
    row_sink sink = xlsx_row_sink(opt);
    row_hooks hooks = opt->hooks != nullptr ? *opt->hooks : row_hooks{};
    hooks.sink = &sink;
    row_hooks* caller = opt->hooks;
    opt->hooks = &hooks;
    rc = drive(opt, cat);
    opt->hooks = caller;
    return own_book ? xlsx_run_end(opt, rc) : rc;
}

}  // namespace

int run_driver(option* opt, catalogue* cat)
{
    bind_row_writer(opt);
    csv_pipeline_scope threads(opt, nullptr, nullptr);
    return run_bound(opt, cat);
}

int run_driver_watched(option* opt, catalogue* cat, row_watch watch, void* context)
{
    bind_row_writer(opt);
    csv_pipeline_scope threads(opt, watch, context);
    if (watch == nullptr || opt->row_writer == nullptr) return run_bound(opt, cat);
    current = {opt->row_writer, watch, context};
    opt->row_writer = watched_row;
    int rc = run_bound(opt, cat);
    opt->row_writer = current.writer;
    current = {};
    return rc;
}
