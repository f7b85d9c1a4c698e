// Where a run registers its sink, progress hook and value observer. The program fills
// one row_hooks record and points the output sink's hooks at it before the walk; a null
// hook is not called. Without a sink the readers hand rows to output_sink.row_writer.
#pragma once

#include "rows/progress_hook.h"
#include "rows/row_sink.h"
#include "rows/value_observer.h"

struct row_pipeline;  // rows/pipeline_run.h

struct row_hooks {
    row_sink* sink = nullptr;
    progress_hook* progress = nullptr;
    value_observer* observer = nullptr;
    // Worker threads for the rows of large tables, in place of the row writer's own
    // thread; only for runs without a sink or an observer.
    row_pipeline* pipeline = nullptr;
};
