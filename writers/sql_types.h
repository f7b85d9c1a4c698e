// Column types of CREATE TABLE statements: Oracle keeps its own types, PostgreSQL and
// MySQL get the usual equivalents that hold every value the dump can carry.
#pragma once

#include <string>

#include "core/records.h"

// MySQL counts every VARCHAR and VARBINARY column at its full size against a row
// limit of 65,535 bytes: a table's wide columns share this budget, and a column that
// does not fit takes the TEXT or BLOB form instead.
struct sql_row_budget {
    long bytes_left = 60000;  // below the limit, leaving room for lengths and NULL flags
};

// The column's type for the dialect. Character lengths count characters (a dump's
// byte length is an upper bound of them). `budget` is used for MySQL only.
std::string sql_column_type(int dialect, const dump* dp, const column& col, sql_row_budget& budget);
