// The order of a classic table's row data: the column list of its INSERT INTO statement,
// which real exports may give in another order than the CREATE TABLE statement (columns
// added later, LONG columns moved to the end). Outputs keep the CREATE TABLE order.
#pragma once

#include <string>
#include <string_view>

#include "core/records.h"
#include "rows/row_end.h"

// Sets tbl->data_order from the statement's column list (names as written, quoted or
// not). A statement without a list, or with the CREATE TABLE order, leaves
// data_order_ct at 0. Returns false, with the offending name in Shift-JIS in *unknown,
// when a listed name is no column of the table or is listed twice.
bool insert_order_read(int charset, std::string_view statement, table* tbl, std::string* unknown);

// Moves the record's values, decoded in data order, to their columns.
void insert_order_apply(const table* tbl, record* rec);
