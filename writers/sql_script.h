// A whole SQL script around the INSERT statements: the preamble its client needs, the
// table definitions (DDL=Y), and a transaction per table.
#pragma once

#include "core/records.h"
#include "rows/column_plan.h"
#include "rows/row_sink.h"

// The row writer of SQL runs. The first row of the run writes the preamble: for Oracle
// SET DEFINE OFF (an & in a value is no substitution variable) and the session's time
// zone; for PostgreSQL the client encoding and the time zone; for MySQL the connection
// character set (and, for Shift-JIS, the client's own, which its reading of quotes
// depends on) and the time zone. UTC keeps the time of every date as it is written.
// The first row of each table ends the previous table's transaction, writes the
// table's CREATE TABLE once per run when DDL=Y, and starts its transaction; then the
// row's INSERT follows. Returns RTN_OK, or RTN_WRITE when the output refuses the text.
int sql_script_row(const option* opt, dump* dp, table* tbl, record* rec);

// A table's rows begin: under DDL=Y its CREATE TABLE is written here (after the preamble
// and the previous table's COMMIT), so that a table without rows is created too; the
// first row then only opens the transaction. Nothing without DDL=Y, or for a table
// created before in the run. Returns RTN_OK, or RTN_WRITE when the output refuses it.
int sql_script_table_begin(const option* opt, const dump* dp, const table* tbl);

// sql_script_table_begin for the plan of a table a reader begins.
int sql_script_plan_begin(const option* opt, const table_plan& plan);

// The run's row sink for LOB=INLINE: tables begin as sql_script_plan_begin, and each row
// is written as sql_script_row writes it, with its LOB values from the row layer, which
// keeps them for this sink.
row_sink sql_inline_lob_sink(option* opt);

// Ends the open table's transaction with its COMMIT; called before the run's output is
// closed. The next row starts a new script. Returns RTN_OK or RTN_WRITE.
int sql_script_end(const option* opt);
