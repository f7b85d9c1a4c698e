// CREATE TABLE statements written before a table's INSERTs (DDL=Y).
#pragma once

#include <string>

#include "core/records.h"

// "CREATE TABLE <name> (<column> <type>[ NOT NULL],...);" and a line feed, the columns
// in the table's order with their types mapped to the dialect and names quoted as the
// INSERTs quote them. NOT NULL is written where the dump gives it and the INSERTs carry
// the column's values (a column they leave out would make every row fail). A comment
// line for each column whose name is shortened to fit the database comes first.
std::string sql_create_table(const option* opt, const dump* dp, const table* tbl);

// sql_create_table with the table written under `name` (as the script names it).
std::string sql_create_table_as(const option* opt, const dump* dp, const table* tbl, const std::string& name);
