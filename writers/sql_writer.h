// The SQL writer: one INSERT statement a line for each row, for loading a table into
// Oracle, PostgreSQL or MySQL (opt->sql_dialect).
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "rows/column_plan.h"

struct row_lobs;

// The column names of a script's INSERT statements, worked out (converted, fitted,
// quoted) once per column and kept while the column's name and the run's settings stay
// as they were: a table has many rows and few names. One per script.
class sql_column_names {
public:
    // The name of column i as the script writes it.
    const std::string& of(const option* opt, int i, const column& col);

private:
    int dialect_ = -1;
    int out_charset_ = -1;
    bool fitted_ = false;
    std::vector<std::string> held_;     // each column's name as the table holds it
    std::vector<std::string> written_;  // ... and as the script writes it
};

// Writes the row of `rec` as "INSERT INTO <table> (<columns>) VALUES (<values>);" and a
// line feed to opt->out->stream and counts it in row_ct. Character, NUMBER, FLOAT,
// BINARY_FLOAT/DOUBLE, DATE and TIMESTAMP columns take part; other types and NULL
// values are left out of the column list and the value list. Without the column list
// (is_header off) every column of the table gets a value, NULL where it would be left
// out, so that each value lands in its own column; a row with nothing to list does so
// too. Texts are converted to out_charset and escaped for the dialect; names are
// converted from Shift-JIS, a classic dump's table name from the dump's env_charset.
// Returns RTN_OK, or RTN_WRITE when the output refuses the statement.
int sql_write_row(const option* opt, dump* dp, table* tbl, record* rec);

// sql_write_row_as for a row handed to a sink, with its LOB values (LOB=INLINE): BLOB, CLOB
// and NCLOB columns take part with the values of `lobs` (NULL where it holds none), their
// text converted by the plan's converters. Leaves row_ct to the row layer, which counts
// the rows its sinks take. Returns RTN_OK, or RTN_WRITE.
int sql_write_row_lobs(const option* opt, const dump* dp, const table_plan& plan, const record* rec, const row_lobs* lobs,
                       const std::string& name, sql_column_names* columns = nullptr);

// sql_write_row with the table written under `name` (as the script names it), its
// column names taken from `columns` when given.
int sql_write_row_as(const option* opt, const dump* dp, const table* tbl, const record* rec, const std::string& name,
                     sql_column_names* columns = nullptr);

// Whether the run's INSERT statements carry values of this column type.
bool sql_column_takes_part(const option* opt, int type);
