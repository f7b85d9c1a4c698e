/*
 * Builds a CREATE TABLE statement in one pass over the table's columns, gathering the statement
 * and the notes on shortened names in separate strings that are joined at the end.
 */
#include "writers/sql_ddl.h"

#include "writers/sql_names.h"
#include "writers/sql_types.h"
#include "writers/sql_writer.h"

namespace {

// An Oracle LONG RAW value longer than HEXTORAW takes can only be written as NULL.
bool written_as_null(const option* opt, int type) { return opt->sql_dialect == SQL_ORACLE && type == COL_LONG_RAW; }

}  // namespace

std::string sql_create_table(const option* opt, const dump* dp, const table* tbl)
{
    return sql_create_table_as(opt, dp, tbl, sql_table_name(opt, dp, tbl));
}

std::string sql_create_table_as(const option* opt, const dump* dp, const table* tbl, const std::string& name)
{
    // One budget spans the whole table, so it is created before the loop and handed to each type
    // mapping in column order.
    sql_row_budget budget;
    std::string notes;
    std::string sql = "CREATE TABLE " + name + " (";
    for (int i = 0; i < tbl->column_ct; ++i) {
        const column& col = tbl->columns[i];
        if (i > 0) sql += ",";
        std::string full;
        const std::string written = sql_column_name(opt, col, &full);
        if (!full.empty()) {
            notes += "-- column " + sql_comment_text(full) + " is written as " + sql_comment_text(written) + ": " +
                     sql_name_limit_text(opt->sql_dialect) + "\n";
        }
        sql += written + " " + sql_column_type(opt->sql_dialect, dp, col, budget);
        // An Oracle LONG RAW column stays nullable even when the dump says otherwise, since a row
        // whose value is written as NULL would be refused.
        if (col.not_null != 0 && sql_column_takes_part(opt, col.type) && !written_as_null(opt, col.type)) {
            sql += " NOT NULL";
        }
    }
    // Each note ends in a line feed and precedes the statement, because a -- comment would swallow
    // whatever followed it on its line.
    return notes + sql + ");\n";
}
