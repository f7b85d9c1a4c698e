/*
 * Builds the CREATE TABLE and SELECT text for a captured table, and turns both the decoded values
 * and the rows a server returned into lines that can be compared as strings. Text and LOBs become
 * lower-case hex, dates and timestamps a stamp with six fraction digits, and numbers a form
 * without padding. The column types, the read-back expressions and the expected values all branch
 * on kind_of, so a change to one kind has to be made in each of them. The functions keep no state
 * between calls.
 */
#include "sql_target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "values/charset_convert.h"
#include "values/value.h"
#include "writers/sql_names.h"

namespace {

// Groups of column types that share a target type and a way of comparing. K_OTHER takes whatever
// kind_of does not list: it gets a text column and is expected to come back as NULL.
enum kind { K_TEXT, K_DECIMAL, K_FLOAT, K_DOUBLE, K_DATE, K_TIMESTAMP, K_BLOB, K_CLOB, K_OTHER };

kind kind_of(const column& c)
{
    switch (c.type) {
    case COL_CHAR:
    case COL_NCHAR:
    case COL_VARCHAR:
    case COL_NVARCHAR: return K_TEXT;
    case COL_NUMBER:
    case COL_FLOAT: return K_DECIMAL;
    case COL_BINARY_FLOAT: return K_FLOAT;
    case COL_BINARY_DOUBLE: return K_DOUBLE;
    case COL_DATE: return K_DATE;
    case COL_TIMESTAMP:
    case COL_TIMESTAMP_TZ:
    case COL_TIMESTAMP_LOCAL_TZ: return K_TIMESTAMP;
    case COL_BLOB:
    case COL_LONG_RAW: return K_BLOB;
    case COL_CLOB:
    case COL_NCLOB: return K_CLOB;
    default: return K_OTHER;
    }
}

std::string decimal_type(int dialect, const column& c)
{
    // Only a NUMBER with a usable precision and scale keeps them: precision 10 and scale 2 give
    // numeric(10,2). A negative scale, a scale above the precision, a missing precision and every
    // COL_FLOAT get the wide type instead.
    bool fixed = c.type == COL_NUMBER && c.precision > 0 && c.scale >= 0 && c.scale <= c.precision;
    if (dialect == SQL_POSTGRESQL) {
        return fixed ? "numeric(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")" : "numeric";
    }
    // 38 integer digits and more fraction digits than a decoded number carries.
    return fixed ? "decimal(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")" : "decimal(65,27)";
}

// Unbounded: declared lengths count bytes in the dump's character set, the servers'
// count characters in theirs.
std::string text_type(int dialect) { return dialect == SQL_POSTGRESQL ? "varchar" : "longtext"; }

std::string column_type(int dialect, const column& c)
{
    bool pg = dialect == SQL_POSTGRESQL;
    switch (kind_of(c)) {
    case K_TEXT: return text_type(dialect);
    case K_DECIMAL: return decimal_type(dialect, c);
    case K_FLOAT: return pg ? "real" : "float";
    case K_DOUBLE: return pg ? "double precision" : "double";
    // The source DATE carries a time of day, which a plain date column would drop.
    case K_DATE: return pg ? "timestamp(0)" : "datetime";
    case K_TIMESTAMP: return pg ? "timestamp(6)" : "datetime(6)";
    case K_BLOB: return pg ? "bytea" : "longblob";
    default: return pg ? "text" : "longtext";
    }
}

// The SELECT expression for one column. Hex keeps quotes, line breaks and "|" in the data from
// disturbing the joined line, and a text that reads NULL arrives as 4e554c4c, so it cannot pass
// for a missing value. lower() is there because MySQL's hex() writes capitals while hex_of does
// not.
std::string read_back(int dialect, const column& c, const std::string& n)
{
    bool pg = dialect == SQL_POSTGRESQL;
    switch (kind_of(c)) {
    case K_TEXT:
    case K_CLOB: return pg ? "encode(convert_to(" + n + ",'UTF8'),'hex')" : "lower(hex(" + n + "))";
    case K_BLOB: return pg ? "encode(" + n + ",'hex')" : "lower(hex(" + n + "))";
    case K_FLOAT:
    // Widened to double first, so that a single-precision column is not printed with too few
    // digits; real_text rounds it back.
    case K_DOUBLE: return pg ? n + "::float8::text" : "cast(" + n + " as double)";
    case K_DATE:
    case K_TIMESTAMP:
        // Both patterns give six fraction digits, also for a DATE, which then ends in .000000 just
        // as expected_stamp writes it.
        return pg ? "to_char(" + n + ",'YYYY/MM/DD HH24:MI:SS.US')" : "date_format(" + n + ",'%Y/%m/%d %H:%i:%s.%f')";
    default: return n;
    }
}

std::string hex_of(const std::string& bytes)
{
    std::string hex;
    char pair[3];
    // Unsigned, because a negative char would be widened to an int such as ffffff9c, and the
    // three-byte buffer would keep only its leading "ff".
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

// A decimal without the zeros that only its column's scale adds.
std::string plain_decimal(std::string text)
{
    // Zeros are removed only behind a point, so 100 stays 100 while 1.50 becomes 1.5 and 2.000
    // becomes 2. The point itself stops the search, so zeros before it are not touched.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

// Parses and prints again, so that two spellings of one number agree. Nine significant digits
// identify a float and seventeen a double. For K_FLOAT the cast comes first: 0.1 from the dump and
// 0.10000000149011612 from a server both end as 0.100000001.
std::string real_text(kind k, const std::string& text)
{
    char out[64];
    double d = std::strtod(text.c_str(), nullptr);
    if (k == K_FLOAT) {
        std::snprintf(out, sizeof out, "%.9g", static_cast<double>(static_cast<float>(d)));
    } else {
        std::snprintf(out, sizeof out, "%.17g", d);
    }
    return out;
}

// The same field, whether it came from the dump or from a server.
std::string comparable(const column& c, const std::string& field)
{
    if (field == "NULL") {
        return field;
    }
    kind k = kind_of(c);
    if (k == K_DECIMAL) {
        return plain_decimal(field);
    }
    return k == K_FLOAT || k == K_DOUBLE ? real_text(k, field) : field;
}

// Dates keep their time whatever the date format: only midnight takes the date alone.
std::string expected_stamp(const captured_value& v)
{
    char text[64];
    // The division cuts and does not round: 123456789 nanoseconds become .123456, the precision
    // that the timestamp(6) and datetime(6) columns hold.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%06d", v.year, v.month, v.day, v.hour,
                  v.minute, v.second, v.nanosecond / 1000);
    return text;
}

// CHAR columns of the scripts' own tables compare without their trailing blanks, as
// both servers read them back.
bool blank_padded(const sql_settings& s, const column& c)
{
    return s.ddl && (c.type == COL_CHAR || c.type == COL_NCHAR);
}

std::string expected_field(const sql_settings& s, const column& c, const captured_value& v)
{
    kind k = kind_of(c);
    // These are the values a script does not load: columns of an unhandled type, real NULLs, and
    // LOBs when the settings do not write them inline. The test comes first so that no text is
    // read from a NULL value.
    if (k == K_OTHER || v.type == VAL_NULL || ((k == K_BLOB || k == K_CLOB) && !s.lob_inline)) {
        return "NULL";
    }
    if (k == K_BLOB || k == K_CLOB) {
        return hex_of(v.text);  // BLOB bytes, CLOB text in UTF-8
    }
    if (k == K_TEXT) {
        std::string text = v.text;
        // Text is still in the column's own character set here, unlike CLOB text, so it is
        // converted before its bytes are turned into hex.
        qln_convert_charset(c.charset_id, CS_UTF8, text);
        // For a text of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so
        // the whole text is erased.
        if (blank_padded(s, c)) text.erase(text.find_last_not_of(' ') + 1);
        return hex_of(text);
    }
    if (k == K_DATE || k == K_TIMESTAMP) {
        return expected_stamp(v);
    }
    return comparable(c, v.text);
}

std::string joined(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        line += (i > 0 ? "|" : "") + fields[i];
    }
    return line;
}

}  // namespace

std::string target_create(int dialect, const captured_table& t)
{
    std::string sql = "CREATE TABLE " + sql_quote_name(dialect, CS_UTF8, t.name_utf8) + " (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        // column_names_utf8 runs parallel to columns, one name for each. Names are quoted by the
        // same function here and in target_query, so both statements refer to the same table and
        // columns.
        sql += (i > 0 ? ", " : "") + sql_quote_name(dialect, CS_UTF8, t.column_names_utf8[i]) + " " +
               column_type(dialect, t.columns[i]);
    }
    return sql + ")";
}

std::string target_query(int dialect, const captured_table& t)
{
    std::string sql = "SELECT ";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        sql += (i > 0 ? ", " : "") +
               read_back(dialect, t.columns[i], sql_quote_name(dialect, CS_UTF8, t.column_names_utf8[i]));
    }
    return sql + " FROM " + sql_quote_name(dialect, CS_UTF8, t.name_utf8);
}

std::vector<std::string> target_expected(const sql_settings& settings, const captured_table& t)
{
    std::vector<std::string> rows;
    for (const std::vector<captured_value>& row : t.rows) {
        std::vector<std::string> fields;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            // Each row must hold at least as many values as the table has columns; the index is
            // not checked.
            fields.push_back(expected_field(settings, t.columns[i], row[i]));
        }
        rows.push_back(joined(fields));
    }
    // The query has no ORDER BY, so a server may return rows in another order. Sorting both sides
    // removes that difference while repeated rows still count.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> target_loaded(const captured_table& t, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : rows) {
        std::vector<std::string> fields;
        for (size_t i = 0; i < row.size(); ++i) {
            // A field beyond the known columns is kept as it came, so a result with too many
            // columns shows up as a difference and does not index past the end of columns.
            fields.push_back(i < t.columns.size() ? comparable(t.columns[i], row[i]) : row[i]);
        }
        lines.push_back(joined(fields));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
