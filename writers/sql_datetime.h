// DATE and TIMESTAMP literals of the SQL writer, built from the calendar fields of a
// value (year to nanosecond), not from its display text.
#pragma once

#include <string>

#include "values/value.h"

// Appends the literal of a DATE value. Oracle always gets the time of day; PostgreSQL
// and MySQL get it with date_format 2 and whenever it is not midnight, so that no time
// is lost; a midnight date otherwise takes the date-only form.
void sql_append_date(int dialect, int date_format, const value& v, std::string& out);

// Appends the literal of a TIMESTAMP value. Oracle gets the nanoseconds with their
// trailing zeros cut (a whole second ends in the point). PostgreSQL and MySQL get
// whole seconds, and the microseconds when there are any: neither keeps finer parts.
void sql_append_timestamp(int dialect, const value& v, std::string& out);
