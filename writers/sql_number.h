// Numeric literals of the SQL writer.
#pragma once

#include <string>

#include "values/value.h"

// Appends the value's text unquoted (a "##ERROR##" text too, so that loading stops at
// it). The infinities and NaN of BINARY_FLOAT and BINARY_DOUBLE columns, which have no
// plain literal, get Oracle's named constants and PostgreSQL's quoted names; MySQL
// cannot store them and gets the text as it is, which its load refuses.
void sql_append_number(int dialect, int column_type, const value& v, std::string& out);
