#include "rows/row_text.h"

#include <cstring>

#include "rows/csv_field.h"
#include "rows/row_hooks.h"
#include "values/date_text.h"
#include "values/number_text.h"
#include "values/timestamp_text.h"

namespace {

int (*text_writer)(const option*, dump*, table*, record*) = nullptr;

bool column_way(int type, text_way* way)
{
    switch (type) {
    case COL_VARCHAR: case COL_NVARCHAR: *way = text_way::varying; return true;
    case COL_CHAR: case COL_NCHAR: *way = text_way::fixed; return true;
    case COL_NUMBER: case COL_FLOAT: *way = text_way::number; return true;
    case COL_DATE: *way = text_way::date; return true;
    case COL_TIMESTAMP: case COL_TIMESTAMP_TZ: case COL_TIMESTAMP_LOCAL_TZ: *way = text_way::timestamp; return true;
    default: return false;
    }
}

// Whether the run's rows of delimited text may take the direct way at all.
bool run_suits(const option* opt)
{
    if (text_writer == nullptr || opt->out->row_writer != text_writer || opt->is_debug != 0) return false;
    if (opt->run_mode != RUN_MODE_CONVERT) return false;  // other runs keep their texts undecoded
    if (opt->out_method != OUT_METHOD_TEXT && opt->out_method != OUT_METHOD_TEXT_PER_TABLE) return false;
    // The modes whose rows the readers write (all tables: a file each).
    if (opt->out_mode != OUT_MODE_TABLE && opt->out_mode != OUT_MODE_FIRST &&
        (opt->out_mode != OUT_MODE_ALL || opt->out_method != OUT_METHOD_TEXT_PER_TABLE)) {
        return false;
    }
    // A sink that takes rows, or an observer, takes the decoded values themselves (a
    // sink of table bounds alone does not).
    const row_hooks* hooks = opt->out->hooks;
    return hooks == nullptr || ((hooks->sink == nullptr || hooks->sink->row == nullptr) && hooks->observer == nullptr);
}

bool table_suits(const option* opt, const table* tbl, std::vector<text_column>& columns)
{
    // Data in another order than CREATE TABLE, and LONG RAW marks, take the writer's way.
    if (tbl->column_ct < 1 || tbl->data_order_ct > 0 || tbl->is_long_taw != 0) return false;
    columns.clear();
    for (int i = 0; i < tbl->column_ct; ++i) {
        const column& col = tbl->columns[i];
        text_column c;
        if (!column_way(col.type, &c.way)) return false;
        // A custom DATE_FORMAT is the user's text, and may need quoting.
        if (c.way == text_way::date && opt->date_format == 3) return false;
        const csv_column_bytes bytes = csv_column_output(opt->out_charset, col.charset_id);
        if (!bytes.same) return false;
        c.unconverted = bytes.unconverted;
        c.whole = c.way == text_way::varying && col.charset_id != CS_UTF16;
        c.longest = c.way == text_way::number      ? NUMBER_MAX_BYTES
                    : c.way == text_way::date      ? DATE_BYTES
                    : c.way == text_way::timestamp ? TIMESTAMP_MAX_BYTES
                                                   : ROW_TEXT_LONGEST;
        c.charset = col.charset_id;
        c.length = col.length;
        columns.push_back(c);
    }
    return true;
}

}  // namespace

void rows_text_writer(int (*writer)(const option*, dump*, table*, record*))
{
    text_writer = writer;
}

void row_text_settle(row_text_plan& plan, row_texter texter, const option* opt, const table* tbl)
{
    plan.settled = true;
    plan.texter = texter;
    plan.writer = text_writer;
    plan.delimiter = opt->delimiter;
    plan.record_end_length = static_cast<uint8_t>(strnlen(opt->record_end, 2));
    plan.usable = texter != nullptr && run_suits(opt) && table_suits(opt, tbl, plan.columns);
}
