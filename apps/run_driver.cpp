#include "apps/run_driver.h"

#include "classic/classic_driver.h"
#include "datapump/datapump_driver.h"
#include "writers/csv_pipeline.h"
#include "writers/csv_writer.h"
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

// The run's row writer: the workbook's for Excel output, else the text writers'.
void bind_writer(option* opt)
{
    bind_row_writer(opt);
    if (is_workbook_run(opt)) opt->row_writer = xlsx_write_row;
}

int drive(option* opt, catalogue* cat)
{
    if (opt->dump_kind == DUMP_KIND_DATAPUMP) return datapump_convert(opt, cat);
    return classic_convert(opt, cat);
}

int run_bound(option* opt, catalogue* cat)
{
    if (is_workbook_run(opt)) {
        // One workbook for the run; its warnings go to standard error.
        int rc = xlsx_run_begin(opt, nullptr, xlsx_notice_sink{xlsx_notice_to_stderr, nullptr});
        if (rc != RTN_OK) return rc;
        return xlsx_run_end(opt, drive(opt, cat));
    }
    return drive(opt, cat);
}

}  // namespace

int run_driver(option* opt, catalogue* cat)
{
    bind_writer(opt);
    csv_pipeline_scope threads(opt, nullptr, nullptr);
    return run_bound(opt, cat);
}

int run_driver_watched(option* opt, catalogue* cat, row_watch watch, void* context)
{
    bind_writer(opt);
    csv_pipeline_scope threads(opt, watch, context);
    if (watch == nullptr || opt->row_writer == nullptr) return run_bound(opt, cat);
    current = {opt->row_writer, watch, context};
    opt->row_writer = watched_row;
    int rc = run_bound(opt, cat);
    opt->row_writer = current.writer;
    current = {};
    return rc;
}
