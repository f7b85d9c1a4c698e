// The delimited text writer: one line of comma- or tab-separated values per row.
#pragma once

#include "core/records.h"
#include "core/text_buffer.h"

// Appends the column-name line (and the column-type line when asked) to `out`, by the
// options' header flags; returns the number of lines, which the caller adds to row_ct.
int csv_format_header(const option* opt, const table* tbl, text_buffer& out);

// Appends the line of one row to `out`. Values are converted to out_charset, line
// breaks replaced or removed by newline_char, and non-empty values quoted with their
// double quotes doubled. Lines end in CR LF in files and LF on standard output (the
// output sink's stream tells which). Touches nothing but `out`, so that rows can be
// formatted into buffers of their own.
void csv_format_row(const option* opt, const dump* dp, const table* tbl, const record* rec, text_buffer& out);

// Writes one row of `rec` to the run's output (core/run_output.h), preceded by the
// header lines when row_ct is 0, and counts the lines in row_ct. The line waits in the
// output's buffer until a large piece is full or the output is closed. Returns RTN_OK,
// or RTN_WRITE when the output refuses a piece.
int csv_write_row(const option* opt, dump* dp, table* tbl, record* rec);

// Sets opt->out->row_writer for the run's out_method: the delimited text writer for text
// output. Leaves it unchanged for other methods.
void bind_row_writer(const option* opt);
