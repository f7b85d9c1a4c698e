#include "writers/sql_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "values/charset_convert.h"
#include "values/value.h"
#include "writers/sql_datetime.h"
#include "writers/sql_names.h"
#include "writers/sql_number.h"
#include "writers/sql_text.h"

namespace {

bool is_character(int type) { return type >= COL_CHAR && type <= COL_NVARCHAR; }

// COL_TIMESTAMP and its zone kinds, with the unused code below them.
bool is_timestamp(int type) { return type >= 11 && type <= COL_TIMESTAMP_LOCAL_TZ; }

bool has_calendar(const value& v)
{
    return v.type == VAL_DATE || v.type == VAL_DATETIME || v.type == VAL_TIMESTAMP;
}

void append_character(const option* opt, const column& col, const value& v, std::string& out)
{
    size_t n = v.length >= 0 ? static_cast<size_t>(v.length) : std::strlen(v.text);
    std::string text(v.text, n);
    int charset = col.charset_id;
    if (opt->out_charset >= 0) {
        qln_convert_charset(charset, opt->out_charset, text);
        charset = opt->out_charset;
    }
    sql_escape_text(opt->sql_dialect, charset, text);
    sql_append_quoted(opt->sql_dialect, text, out);
}

// Appends the literal of a column's value; false when the column is left out: its type
// does not take part, the value is NULL, or a date column holds no date.
bool append_literal(const option* opt, const column& col, const value& v, std::string& out)
{
    if (!sql_column_takes_part(opt, col.type) || v.type == VAL_NULL) {
        return false;
    }
    if (is_character(col.type)) {
        append_character(opt, col, v, out);
    } else if (col.type == COL_DATE || is_timestamp(col.type)) {
        if (!has_calendar(v)) {
            return false;
        }
        if (col.type == COL_DATE) {
            sql_append_date(opt->sql_dialect, opt->date_format, v, out);
        } else {
            sql_append_timestamp(opt->sql_dialect, v, out);
        }
    } else {
        sql_append_number(opt->sql_dialect, col.type, v, out);
    }
    return true;
}

// Fills the column list and the value list. With every_column each column of the table
// is listed, NULL standing for what would be left out. Returns the columns listed.
int collect(const option* opt, const table* tbl, const record* rec, bool every_column,
            std::string& names, std::string& values)
{
    int listed = 0;
    int row_values = rec->column_ct < rec->value_ct ? rec->column_ct : rec->value_ct;
    for (int i = 0; i < tbl->column_ct; ++i) {
        const column& col = tbl->columns[i];
        std::string literal;
        bool present = i < row_values && append_literal(opt, col, rec->values[i], literal);
        if (!present && !every_column) {
            continue;
        }
        if (listed > 0) {
            names += ',';
            values += ',';
        }
        names += sql_column_name(opt, col);
        values += present ? literal : "NULL";
        ++listed;
    }
    return listed;
}

}  // namespace

bool sql_column_takes_part(const option*, int type)
{
    return is_character(type) || type == COL_NUMBER || type == COL_FLOAT || type == COL_DATE ||
           is_timestamp(type) || type == COL_BINARY_FLOAT || type == COL_BINARY_DOUBLE;
}

int sql_write_row(option* opt, dump* dp, table* tbl, record* rec)
{
    bool with_names = opt->is_header == FLAG_YES;
    std::string names;
    std::string values;
    if (collect(opt, tbl, rec, !with_names, names, values) == 0 && with_names) {
        // An empty column list is no statement at all: list every column as NULL.
        collect(opt, tbl, rec, true, names, values);
    }
    std::string statement = "INSERT INTO " + sql_table_name(opt, dp, tbl);
    if (with_names) {
        statement += " (" + names + ")";
    }
    statement += " VALUES (" + values + ");\n";
    ++opt->row_ct;
    if (std::fwrite(statement.data(), 1, statement.size(), opt->out_fp) != statement.size()) {
        std::snprintf(opt->message, MESSAGE_SIZE, "ERROR: SQLファイル書き込みエラー");
        return RTN_WRITE;
    }
    return RTN_OK;
}
