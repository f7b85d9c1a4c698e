// What the text and SQL outputs do where a table's rows begin, whether or not rows follow:
// an ALL=Y table's file is made there, a delimited file gets its header lines there and
// a DDL=Y script the table's CREATE TABLE, so that a table without rows still shows its
// columns. The rows themselves keep going to the run's row writer.
#pragma once

#include "core/records.h"
#include "rows/row_sink.h"

// A sink of table begins and ends only (its row call is null, so rows stay with
// opt->out->row_writer), bound to `opt`. Its calls are null when the run's output has nothing
// to do at a table's begin (listings, workbooks, LOB files).
row_sink table_bounds_sink(option* opt);
