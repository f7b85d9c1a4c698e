// Parser of the CREATE TABLE statements of a classic dump.
#pragma once

#include <string>
#include <string_view>

#include "core/records.h"

// Fills `tbl` (name, columns, LOB counts, partitioning) from a CREATE TABLE statement in
// the dump's character set; of each column's declaration the first 80 bytes count.
// Returns RTN_OK, RTN_ERROR (malformed statement, empty declaration) or RTN_OVERFLOW
// (more than MAX_COLUMNS columns; or a table or column name over NAME_LEN bytes, when
// `tbl` is filled whole, such names cut to the limit, and *over_limit names the first).
int ddl_parse(const option* opt, std::string_view statement, dump* dp, table* tbl, std::string* over_limit = nullptr);

// Column type code of a declaration such as "NUMBER(10,2)"; *first and *second receive
// the numbers in parentheses (0 when absent).
int ddl_type_parse(int charset, std::string_view declaration, int* first, int* second);

// Fills type, length, precision, scale, type text and character set of a column, and the
// table's LOB counts, from a declaration.
// True for the types whose values a classic row holds in its LOB section (LOBs, BFILE and
// the types this reader does not decode); they count in the table's lob_column_ct.
bool ddl_counts_as_lob(int type);

void ddl_fill_column(std::string_view declaration, const dump* dp, table* tbl, column* col);
