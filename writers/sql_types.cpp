#include "writers/sql_types.h"

#include <algorithm>

namespace {

constexpr int DATAPUMP_DUMP = 0;        // dump->dump_type of a Data Pump dump
constexpr int NUMBER_MAX_DIGITS = 38;   // Oracle's largest NUMBER precision
constexpr int FRACTION_DEFAULT = 6;     // Oracle's default fractional-second digits
constexpr int FRACTION_MAX_ELSEWHERE = 6;  // PostgreSQL and MySQL keep microseconds
constexpr int MYSQL_CHAR_MAX = 255;     // longest MySQL CHAR
constexpr int MYSQL_BYTES_PER_CHAR = 4; // utf8mb4, the widest client character set
constexpr int MYSQL_DECIMAL_MAX = 65;
constexpr int MYSQL_SCALE_MAX = 30;

std::string sized(const char* name, long n) { return std::string(name) + "(" + std::to_string(n) + ")"; }

std::string sized(const char* name, long n, long s)
{
    return std::string(name) + "(" + std::to_string(n) + "," + std::to_string(s) + ")";
}

// Declared length in characters: national types count two-byte UTF-16 units in a Data
// Pump dump; every other length is in bytes there or as declared in a classic one.
long char_length(const dump* dp, const column& col)
{
    long n = col.length;
    if (dp->dump_type == DATAPUMP_DUMP && (col.type == COL_NCHAR || col.type == COL_NVARCHAR)) n /= 2;
    return std::max(1L, n);
}

// Fractional-second digits: Data Pump keeps them as the scale. A classic export
// declares them as "TIMESTAMP (6)", which leaves no number in the column's length: such
// a column takes Oracle's default, which holds every value a TIMESTAMP(0) holds too.
int fraction_digits(const dump* dp, const column& col)
{
    int n = dp->dump_type == DATAPUMP_DUMP ? col.scale : col.length;
    if (n < 0 || n > 9 || (n == 0 && dp->dump_type != DATAPUMP_DUMP)) return FRACTION_DEFAULT;
    return n;
}

// A NUMBER with a precision or a scale within Oracle's bounds. A binary precision
// beyond 38 digits is a FLOAT stored as NUMBER; a scale out of bounds is a dump's
// filler for "no scale".
bool fixed_point(const column& col)
{
    if (col.precision > NUMBER_MAX_DIGITS || col.scale < -84 || col.scale > 127) return false;
    return col.precision > 0 || col.scale > 0;
}

// Precision and scale as a decimal type that holds every value of the column, or false
// for a NUMBER without limits. NUMBER(p,-s) holds p digits ending in s zeros; NUMBER(p,s)
// with s > p holds fractions below 10^(p-s).
bool decimal_shape(const column& col, int* precision, int* scale)
{
    if (col.type != COL_NUMBER || !fixed_point(col)) return false;
    int p = col.precision > 0 ? col.precision : NUMBER_MAX_DIGITS;
    int s = col.scale;
    if (s < 0) {
        p -= s;
        s = 0;
    } else if (s > p) {
        p = s;
    }
    *precision = p;
    *scale = s;
    return true;
}

std::string oracle_type(const dump* dp, const column& col)
{
    switch (col.type) {
    case COL_CHAR: return "CHAR(" + std::to_string(char_length(dp, col)) + " CHAR)";
    case COL_VARCHAR: return "VARCHAR2(" + std::to_string(char_length(dp, col)) + " CHAR)";
    case COL_NCHAR: return sized("NCHAR", char_length(dp, col));
    case COL_NVARCHAR: return sized("NVARCHAR2", char_length(dp, col));
    case COL_NUMBER:
        if (col.precision > NUMBER_MAX_DIGITS && col.precision <= 126) return sized("FLOAT", col.precision);
        if (!fixed_point(col)) return "NUMBER";
        if (col.precision <= 0) return "NUMBER(*," + std::to_string(col.scale) + ")";
        return col.scale == 0 ? sized("NUMBER", col.precision) : sized("NUMBER", col.precision, col.scale);
    case COL_FLOAT: return col.length > 0 && col.length <= 126 ? sized("FLOAT", col.length) : "FLOAT";
    case COL_LONG: return "LONG";
    case COL_RAW: return sized("RAW", std::max(1, col.length));
    case COL_DATE: return "DATE";
    case COL_TIMESTAMP: return sized("TIMESTAMP", fraction_digits(dp, col));
    case COL_TIMESTAMP_TZ: return sized("TIMESTAMP", fraction_digits(dp, col)) + " WITH TIME ZONE";
    case COL_TIMESTAMP_LOCAL_TZ: return sized("TIMESTAMP", fraction_digits(dp, col)) + " WITH LOCAL TIME ZONE";
    case COL_INTERVAL_YEAR_MONTH: return "INTERVAL YEAR(9) TO MONTH";
    case COL_INTERVAL_DAY_SECOND: return "INTERVAL DAY(9) TO SECOND(9)";
    case COL_BLOB: return "BLOB";
    case COL_CLOB: return "CLOB";
    case COL_NCLOB: return "NCLOB";
    case COL_LONG_RAW: return "LONG RAW";
    case COL_BINARY_FLOAT: return "BINARY_FLOAT";
    case COL_BINARY_DOUBLE: return "BINARY_DOUBLE";
    case COL_BFILE: return "BFILE";
    case COL_XMLTYPE: return "XMLTYPE";
    case COL_ROWID: return "UROWID";
    default: return "BLOB";  // a user-defined type: its values are never written
    }
}

// Built by appending: "(" + std::to_string(n) inserts at the front, which GCC 12's
// optimiser reports as an overlapping copy (-Wrestrict) in release builds.
std::string in_parentheses(int n)
{
    std::string text(1, '(');
    text += std::to_string(n);
    text += ')';
    return text;
}

std::string postgresql_type(const dump* dp, const column& col)
{
    int p = 0;
    int s = 0;
    std::string fraction = in_parentheses(std::min(fraction_digits(dp, col), FRACTION_MAX_ELSEWHERE));
    switch (col.type) {
    case COL_CHAR:
    case COL_NCHAR: return sized("char", char_length(dp, col));
    case COL_VARCHAR:
    case COL_NVARCHAR: return sized("varchar", char_length(dp, col));
    case COL_NUMBER:
    case COL_FLOAT:
        if (!decimal_shape(col, &p, &s)) return "numeric";
        return s == 0 ? sized("numeric", p) : sized("numeric", p, s);
    case COL_DATE: return "timestamp(0)";
    case COL_TIMESTAMP: return "timestamp" + fraction;
    case COL_TIMESTAMP_TZ:
    case COL_TIMESTAMP_LOCAL_TZ: return "timestamp" + fraction + " with time zone";
    case COL_INTERVAL_YEAR_MONTH:
    case COL_INTERVAL_DAY_SECOND: return "interval";
    case COL_LONG:
    case COL_CLOB:
    case COL_NCLOB:
    case COL_BFILE:
    case COL_XMLTYPE: return "text";
    case COL_BINARY_FLOAT: return "real";
    case COL_BINARY_DOUBLE: return "double precision";
    case COL_ROWID: return "varchar(4000)";
    default: return "bytea";  // RAW, LONG RAW, BLOB, user-defined types
    }
}

// A MySQL VARCHAR while the row budget lasts, else the text type that holds the rest.
std::string mysql_varchar(long chars, sql_row_budget& budget)
{
    long bytes = chars * MYSQL_BYTES_PER_CHAR + 2;
    if (bytes <= budget.bytes_left) {
        budget.bytes_left -= bytes;
        return sized("varchar", chars);
    }
    return chars * MYSQL_BYTES_PER_CHAR < 65536 ? "text" : "mediumtext";
}

std::string mysql_decimal(const column& col)
{
    int p = 0;
    int s = 0;
    if (decimal_shape(col, &p, &s) && p <= MYSQL_DECIMAL_MAX && s <= MYSQL_SCALE_MAX) {
        return sized("decimal", p, s);
    }
    // Oracle's 38 integer digits and as many fraction digits as MySQL keeps beside them.
    return sized("decimal", MYSQL_DECIMAL_MAX, MYSQL_DECIMAL_MAX - NUMBER_MAX_DIGITS);
}

std::string mysql_type(const dump* dp, const column& col, sql_row_budget& budget)
{
    std::string fraction = in_parentheses(std::min(fraction_digits(dp, col), FRACTION_MAX_ELSEWHERE));
    switch (col.type) {
    case COL_CHAR:
    case COL_NCHAR:
        if (char_length(dp, col) <= MYSQL_CHAR_MAX &&
            char_length(dp, col) * MYSQL_BYTES_PER_CHAR <= budget.bytes_left) {
            budget.bytes_left -= char_length(dp, col) * MYSQL_BYTES_PER_CHAR;
            return sized("char", char_length(dp, col));
        }
        return mysql_varchar(char_length(dp, col), budget);
    case COL_VARCHAR:
    case COL_NVARCHAR: return mysql_varchar(char_length(dp, col), budget);
    case COL_NUMBER:
    case COL_FLOAT: return mysql_decimal(col);
    case COL_DATE: return "datetime";
    case COL_TIMESTAMP:
    case COL_TIMESTAMP_TZ:
    case COL_TIMESTAMP_LOCAL_TZ: return "datetime" + fraction;
    case COL_INTERVAL_YEAR_MONTH:
    case COL_INTERVAL_DAY_SECOND: return "varchar(40)";
    case COL_RAW:
        if (col.length + 2 <= budget.bytes_left) {
            budget.bytes_left -= col.length + 2;
            return sized("varbinary", std::max(1, col.length));
        }
        return "blob";
    case COL_LONG:
    case COL_CLOB:
    case COL_NCLOB:
    case COL_BFILE:
    case COL_XMLTYPE: return "longtext";
    case COL_BINARY_FLOAT: return "float";
    case COL_BINARY_DOUBLE: return "double";
    case COL_ROWID: return "text";
    default: return "longblob";  // LONG RAW, BLOB, user-defined types
    }
}

}  // namespace

std::string sql_column_type(int dialect, const dump* dp, const column& col, sql_row_budget& budget)
{
    if (dialect == SQL_POSTGRESQL) return postgresql_type(dp, col);
    if (dialect == SQL_MYSQL) return mysql_type(dp, col, budget);
    return oracle_type(dp, col);
}
