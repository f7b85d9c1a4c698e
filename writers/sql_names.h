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

// Names in a DDL=Y script for PostgreSQL or MySQL fit the database: PostgreSQL cuts a
// name beyond 63 bytes without a word (counted here in UTF-8, the widest encoding its
// server keeps names in) and MySQL refuses one beyond 64 characters. A longer name is
// written as its first characters, "_" and eight hexadecimal digits of a hash of the
// whole name, so that names sharing their start stay apart and CREATE TABLE and INSERT
// write the same name. The functions below set *full (when given) to the whole name, in
// the script's character set and unquoted, when they shorten it, and clear it otherwise.

// A column name (held in Shift-JIS) in the script's character set, quoted as needed.
std::string sql_column_name(const option* opt, const column& col, std::string* full = nullptr);

// The table name in the script's character set, quoted as needed. A Data Pump table
// name is held in Shift-JIS, a classic one in the export's character set.
std::string sql_table_name(const option* opt, const dump* dp, const table* tbl, std::string* full = nullptr);

// OWNER_NAME (and `suffix`), written as sql_table_name writes names: the name of a table
// whose own name another owner's table took in the same script.
std::string sql_owner_table_name(const option* opt, const dump* dp, const table* tbl, const std::string& suffix,
                                 std::string* full = nullptr);

// A name for a comment line: control characters become '?'.
std::string sql_comment_text(std::string text);

// Why a name was shortened, for the comment that gives its whole form.
std::string sql_name_limit_text(int dialect);

// OWNER.NAME in the script's character set, unquoted, for comments.
std::string sql_table_text(const option* opt, const dump* dp, const table* tbl);
