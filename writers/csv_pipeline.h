// Worker threads for delimited text: while a scope lives, the rows of a run's large
// tables are parsed and formatted on THREADS - 1 workers (rows/pipeline_run.h), with
// exactly the bytes, counts and messages of the single-threaded writer.
#pragma once

#include "core/records.h"
#include "rows/row_hooks.h"

class csv_pipeline_scope {
public:
    // Starts the workers when the run writes delimited text to files or a pipe and has
    // no hooks of its own (and no debug trace, which follows rows one by one); `watch`
    // is told of every row, as the row writer's watch is.
    csv_pipeline_scope(const option* opt, void (*watch)(void* context, const dump* dp, const table* tbl), void* context);
    ~csv_pipeline_scope();
    csv_pipeline_scope(const csv_pipeline_scope&) = delete;
    csv_pipeline_scope& operator=(const csv_pipeline_scope&) = delete;

private:
    const option* opt_;
    row_hooks hooks_;
};

// Whether the run's rows may go through the pipeline (exposed for the tests).
bool csv_pipeline_suits(const option* opt);
