/*
 * Decides whether a run may use the worker pipeline and ties the pipeline's life to a scope
 * object. Construction starts it and publishes the hooks through the run's output; destruction
 * undoes both.
 */
#include "writers/csv_pipeline.h"

#include <unistd.h>

#include "rows/pipeline_run.h"
#include "writers/csv_writer.h"

bool csv_pipeline_suits(const option* opt)
{
    if (opt->out->row_writer != csv_write_row || opt->out->hooks != nullptr || opt->is_debug != 0) return false;
    if (opt->out_mode != OUT_MODE_TABLE && opt->out_mode != OUT_MODE_FIRST && opt->out_mode != OUT_MODE_ALL) {
        return false;
    }
    // On a terminal the user reads the rows as they come, one by one.
    const bool to_stdout = opt->out_method == OUT_METHOD_TEXT && opt->out_file[0] == '\0';
    return !(to_stdout && isatty(STDOUT_FILENO) != 0);
}

csv_pipeline_scope::csv_pipeline_scope(const option* opt, void (*watch)(void*, const dump*, const table*), void* context)
    : opt_(opt)
{
    if (!csv_pipeline_suits(opt)) return;
    pipeline_work work;
    work.format = csv_format_row;
    work.watch = watch;
    work.watch_context = context;
    hooks_.pipeline = pipeline_start(opt, work, pipeline_threads(opt));
    // The output points into this object, so the options must outlive the scope. If no pipeline
    // started, the output stays untouched and the destructor does nothing.
    if (hooks_.pipeline != nullptr) opt->out->hooks = &hooks_;
}

csv_pipeline_scope::~csv_pipeline_scope()
{
    if (hooks_.pipeline == nullptr) return;
    // Unhooked first, so the output never refers to a stopped pipeline.
    opt_->out->hooks = nullptr;
    pipeline_stop(hooks_.pipeline);
}
