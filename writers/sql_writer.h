// The SQL writer: one INSERT statement a line for each row, for loading a table into
// Oracle, PostgreSQL or MySQL (opt->sql_dialect).
#pragma once

#include <string>

#include "core/records.h"
#include "rows/column_plan.h"

struct row_lobs;

// Writes the row of `rec` as "INSERT INTO <table> (<columns>) VALUES (<values>);" and a
// line feed to opt->out_fp and counts it in row_ct. Character, NUMBER, FLOAT,
// BINARY_FLOAT/DOUBLE, DATE and TIMESTAMP columns take part; other types and NULL
// values are left out of the column list and the value list. Without the column list
// (is_header off) every column of the table gets a value, NULL where it would be left
// out, so that each value lands in its own column; a row with nothing to list does so
// too. Texts are converted to out_charset and escaped for the dialect; names are
// converted from Shift-JIS, a classic dump's table name from the dump's env_charset.
// Returns RTN_OK, or RTN_WRITE when the output refuses the statement.
int sql_write_row(option* opt, dump* dp, table* tbl, record* rec);

// sql_write_row_as for a row handed to a sink, with its LOB values (LOB=INLINE): BLOB, CLOB
// and NCLOB columns take part with the values of `lobs` (NULL where it holds none), their
// text converted by the plan's converters. Leaves row_ct to the row layer, which counts
// the rows its sinks take. Returns RTN_OK, or RTN_WRITE.
int sql_write_row_lobs(option* opt, const dump* dp, const table_plan& plan, const record* rec, const row_lobs* lobs,
                       const std::string& name);

// sql_write_row with the table written under `name` (as the script names it).
int sql_write_row_as(option* opt, const dump* dp, const table* tbl, const record* rec, const std::string& name);

// Whether the run's INSERT statements carry values of this column type.
bool sql_column_takes_part(const option* opt, int type);
