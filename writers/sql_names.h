// Table and column names in SQL scripts: converted to the script's character set and
// quoted where the target database would read them otherwise.
#pragma once

#include <string>

#include "core/records.h"

// The name as the script writes it, in both CREATE TABLE and INSERT. A plain name
// stays as it is; a reserved word of the dialect, a name that mixes cases (or, for
// Oracle, has any lower case), one with a character outside the unquoted form, or a
// non-ASCII name is quoted: "..." for Oracle and PostgreSQL, `...` for MySQL. The
// name's bytes are in `charset`, stepped over whole characters.
std::string sql_quote_name(int dialect, int charset, const std::string& name);

// A column name (held in Shift-JIS) in the script's character set, quoted as needed.
std::string sql_column_name(const option* opt, const column& col);

// The table name in the script's character set, quoted as needed. A Data Pump table
// name is held in Shift-JIS, a classic one in the export's character set.
std::string sql_table_name(const option* opt, const dump* dp, const table* tbl);

// OWNER_NAME (and `suffix`), written as sql_table_name writes names: the name of a table
// whose own name another owner's table took in the same script.
std::string sql_owner_table_name(const option* opt, const dump* dp, const table* tbl, const std::string& suffix);

// OWNER.NAME in the script's character set, unquoted, for comments.
std::string sql_table_text(const option* opt, const dump* dp, const table* tbl);
