#include "writers/sql_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "values/charset_convert.h"
#include "values/value.h"
#include "rows/column_plan.h"
#include "rows/lob_capture.h"
#include "writers/sql_datetime.h"
#include "writers/sql_lob.h"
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

// The row's LOB values (LOB=INLINE), with the plan whose converters their text takes,
// and the name the script gives the table (null: its own).
struct row_lob_values {
    const table_plan* plan = nullptr;
    const row_lobs* lobs = nullptr;
    const std::string* name = nullptr;
    sql_column_names* columns = nullptr;  // null: each name worked out afresh
};

// Appends the literal of a LOB column's value; false for NULL (no value kept for it).
bool append_lob(const option* opt, int i, const row_lob_values& lob, std::string& out)
{
    if (lob.plan == nullptr || i >= static_cast<int>(lob.plan->columns.size())) return false;
    const column_plan& column = lob.plan->columns[static_cast<size_t>(i)];
    const row_lobs* lobs = lob.lobs;
    for (int k = 0; lobs != nullptr && k < lobs->count; ++k) {
        if (lobs->values[k].column != i) continue;
        if (lobs->values[k].is_null) return false;
        sql_append_lob(opt->sql_dialect, opt->out_charset, column, lobs->values[k], out);
        return true;
    }
    // Values past the ones kept cannot be told from NULL: said so, not taken for NULL.
    if (lobs != nullptr && lobs->count >= ROW_LOBS_MAX) {
        sql_append_lob_not_kept(opt->sql_dialect, column.type, out);
        return true;
    }
    return false;
}

// Fills the column list and the value list. With every_column each column of the table
// is listed, NULL standing for what would be left out. Returns the columns listed.
int collect(const option* opt, const table* tbl, const record* rec, const row_lob_values& lob, bool every_column,
            std::string& names, std::string& values)
{
    int listed = 0;
    int row_values = rec->column_ct < rec->value_ct ? rec->column_ct : rec->value_ct;
    const bool lob_inline = lob.plan != nullptr && opt->lob_inline;
    for (int i = 0; i < tbl->column_ct; ++i) {
        const column& col = tbl->columns[i];
        std::string literal;
        // LOB values come from the row layer's capture, never from the record's placeholders.
        bool present = sql_lob_takes_part(true, col.type)
                           ? lob_inline && append_lob(opt, i, lob, literal)
                           : i < row_values && append_literal(opt, col, rec->values[i], literal);
        if (!present && !every_column) {
            continue;
        }
        if (listed > 0) {
            names += ',';
            values += ',';
        }
        if (lob.columns != nullptr) {
            names += lob.columns->of(opt, i, col);
        } else {
            names += sql_column_name(opt, col);
        }
        values += present ? literal : "NULL";
        ++listed;
    }
    return listed;
}

int write_statement(const option* opt, const dump* dp, const table* tbl, const record* rec, const row_lob_values& lob)
{
    bool with_names = opt->is_header == FLAG_YES;
    std::string names;
    std::string values;
    if (collect(opt, tbl, rec, lob, !with_names, names, values) == 0 && with_names) {
        // An empty column list is no statement at all: list every column as NULL.
        collect(opt, tbl, rec, lob, true, names, values);
    }
    std::string statement = "INSERT INTO " + (lob.name != nullptr ? *lob.name : sql_table_name(opt, dp, tbl));
    if (with_names) {
        statement += " (" + names + ")";
    }
    statement += " VALUES (" + values + ");\n";
    if (std::fwrite(statement.data(), 1, statement.size(), opt->out->stream) != statement.size()) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: SQLファイル書き込みエラー");
        return RTN_WRITE;
    }
    return RTN_OK;
}

}  // namespace

const std::string& sql_column_names::of(const option* opt, int i, const column& col)
{
    const bool fitted = opt->sql_ddl;
    if (opt->sql_dialect != dialect_ || opt->out_charset != out_charset_ || fitted != fitted_) {
        held_.clear();
        written_.clear();
        dialect_ = opt->sql_dialect;
        out_charset_ = opt->out_charset;
        fitted_ = fitted;
    }
    const auto at = static_cast<size_t>(i);
    if (at >= held_.size()) {
        held_.resize(at + 1);
        written_.resize(at + 1);
    } else if (held_[at] == col.name && !written_[at].empty()) {
        return written_[at];
    }
    held_[at] = col.name;
    written_[at] = sql_column_name(opt, col);
    return written_[at];
}

bool sql_column_takes_part(const option* opt, int type)
{
    return is_character(type) || type == COL_NUMBER || type == COL_FLOAT || type == COL_DATE ||
           is_timestamp(type) || type == COL_BINARY_FLOAT || type == COL_BINARY_DOUBLE ||
           sql_lob_takes_part(opt->lob_inline, type);
}

int sql_write_row(const option* opt, dump* dp, table* tbl, record* rec)
{
    ++opt->out->row_ct;
    return write_statement(opt, dp, tbl, rec, row_lob_values{});
}

int sql_write_row_as(const option* opt, const dump* dp, const table* tbl, const record* rec, const std::string& name,
                     sql_column_names* columns)
{
    ++opt->out->row_ct;
    return write_statement(opt, dp, tbl, rec, row_lob_values{nullptr, nullptr, &name, columns});
}

int sql_write_row_lobs(const option* opt, const dump* dp, const table_plan& plan, const record* rec, const row_lobs* lobs,
                       const std::string& name, sql_column_names* columns)
{
    return write_statement(opt, dp, plan.source, rec, row_lob_values{&plan, lobs, &name, columns});
}
