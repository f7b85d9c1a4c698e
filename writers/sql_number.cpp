/*
 * Sorts the value's text into plain or special by exact comparison, then appends either the
 * dialect's own spelling or the text unchanged.
 */
#include "writers/sql_number.h"

#include <cstring>

namespace {

// 0 for a plain number, else 1 for NaN, 2 for infinity, 3 for minus infinity.
int special_kind(const char* text)
{
    // The match is exact and case-sensitive: "inf" or "+Inf" would pass as a plain number.
    if (std::strcmp(text, "NaN") == 0) return 1;
    if (std::strcmp(text, "Inf") == 0) return 2;
    if (std::strcmp(text, "-Inf") == 0) return 3;
    return 0;
}

void append_oracle_special(int kind, int column_type, std::string& out)
{
    const char* family = column_type == COL_BINARY_FLOAT ? "BINARY_FLOAT_" : "BINARY_DOUBLE_";
    // The sign goes before the constant, so kind 3 in a BINARY_DOUBLE column gives
    // -BINARY_DOUBLE_INFINITY.
    if (kind == 3) {
        out += '-';
    }
    out += family;
    out += kind == 1 ? "NAN" : "INFINITY";
}

void append_postgresql_special(int kind, std::string& out)
{
    out += kind == 1 ? "'NaN'" : kind == 2 ? "'Infinity'" : "'-Infinity'";
}

}  // namespace

void sql_append_number(int dialect, int column_type, const value& v, std::string& out)
{
    int kind = special_kind(v.text);
    if (kind != 0 && dialect == SQL_ORACLE) {
        append_oracle_special(kind, column_type, out);
    } else if (kind != 0 && dialect == SQL_POSTGRESQL) {
        append_postgresql_special(kind, out);
    } else {
        out += v.text;
    }
}
