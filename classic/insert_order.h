// The order of a classic table's row data: the column list of its INSERT INTO statement,
// which real exports may give in another order than the CREATE TABLE statement (columns
// added later, LONG columns moved to the end). Outputs keep the CREATE TABLE order.
#pragma once

#include <string>
#include <string_view>

#include "core/records.h"

// Sets tbl->data_order from the statement's column list (names as written, quoted or
// not). A statement without a list, or with the CREATE TABLE order, leaves
// data_order_ct at 0. Returns false, with the offending name in Shift-JIS in *unknown,
// when a listed name is no column of the table or is listed twice.
bool insert_order_read(int charset, std::string_view statement, table* tbl, std::string* unknown);

// The column of the value at data position j.
inline int data_column(const table* tbl, int j)
{
    return tbl->data_order_ct > 0 ? tbl->data_order[j] : j;
}

// The number of values a row of the table's data holds.
inline int data_value_count(const table* tbl)
{
    return tbl->data_order_ct > 0 ? tbl->data_order_ct : tbl->column_ct;
}

// Moves the record's values, decoded in data order, to their columns.
void insert_order_apply(const table* tbl, record* rec);
