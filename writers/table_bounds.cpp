#include "writers/table_bounds.h"

#include "rows/output_files.h"
#include "core/run_output.h"
#include "writers/csv_writer.h"
#include "writers/sql_script.h"

namespace {

bool converts_rows(const option* opt)
{
    return opt->out_mode == OUT_MODE_TABLE || opt->out_mode == OUT_MODE_FIRST || opt->out_mode == OUT_MODE_ALL;
}

bool delimited(const option* opt)
{
    return opt->out_method == OUT_METHOD_TEXT || opt->out_method == OUT_METHOD_TEXT_PER_TABLE;
}

int text_begin(void* self, const table_plan& plan)
{
    auto* opt = static_cast<const option*>(self);
    if (plan.source == nullptr) return RTN_OK;
    if (opt->out_method == OUT_METHOD_TEXT_PER_TABLE) {
        int rc = create_table_file(opt);
        if (rc != RTN_OK) return rc;
    }
    // The header comes once an output: a table read in segments (partitions) or a second
    // table into one file finds row_ct counted already. Without header lines the first
    // row writes what comes before it (a byte-order mark) as it always did.
    if (opt->out->row_ct != 0 || (opt->is_header != FLAG_YES && opt->is_type_row != FLAG_YES)) return RTN_OK;
    opt->out->row_ct += csv_format_header(opt, plan.source, run_output_buffer(opt));
    return run_output_done(opt);
}

int sql_begin(void* self, const table_plan& plan) { return sql_script_plan_begin(static_cast<const option*>(self), plan); }

}  // namespace

row_sink table_bounds_sink(option* opt)
{
    row_sink sink;
    sink.self = opt;
    if (!converts_rows(opt)) return sink;
    if (delimited(opt)) sink.begin = text_begin;
    if (opt->out_method == OUT_METHOD_SQL && opt->sql_ddl) sink.begin = sql_begin;
    return sink;
}
