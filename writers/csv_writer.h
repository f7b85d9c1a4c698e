// The delimited text writer: one line of comma- or tab-separated values per row.
#pragma once

#include "core/records.h"

// Writes one row of `rec` to opt->out_fp, preceded by the column-name line (and the
// column-type line when asked) when row_ct is 0. Values are converted to out_charset,
// line breaks replaced or removed by newline_char, and non-empty values quoted with
// their double quotes doubled. Lines end in CR LF in files and LF on standard output.
// Returns RTN_OK, or RTN_WRITE when the output refuses the line.
int csv_write_row(option* opt, dump* dp, table* tbl, record* rec);

// Sets opt->row_writer for the run's out_method: the delimited text writer for text
// output. Leaves it unchanged for other methods.
void bind_row_writer(option* opt);
