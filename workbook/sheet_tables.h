// Tables: the .TABLE property, their column names and their parts.
#pragma once

#include "workbook/package_writer.h"

// Gives every table's header cells the text of their column names (readers require
// it); run before the worksheets are written.
void bkt_prepare_tables(XLS_BOOK* book);

// Writes and lists xl/tables/table%d.xml for every table of the book.
int bkt_write_tables(bkt_package& package);

// "<tableParts>" of a sheet with its relationship ids from `first_rid`, or nothing.
std::string bkt_table_parts(const bkt_sheet& sheet, int first_rid);

// The table relationships of a sheet's relationship part.
std::string bkt_table_relationships(const bkt_sheet& sheet, int first_rid);
