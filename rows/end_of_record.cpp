// The end of a row, shared by both readers: parsed by the reader's parser, then to the
// sink, the row writer or the LOB file.
#include <cstdio>
#include <string>

#include "core/diagnostics.h"
#include "core/run_output.h"
#include "rows/lob_values.h"
#include "rows/name_text.h"
#include "rows/row_end.h"
#include "rows/pipeline_run.h"
#include "rows/row_output.h"
#include "values/value.h"

namespace {

bool is_output(const option* opt)
{
    switch (opt->out_mode) {
    case OUT_MODE_TABLE:
    case OUT_MODE_FIRST:
        return true;
    case OUT_MODE_ALL:
        // SQL statements of every table go to the run's one output.
        return opt->out_method == OUT_METHOD_TEXT_PER_TABLE || opt->out_method == OUT_METHOD_SQL ||
               (opt->out_method == OUT_METHOD_EXCEL &&
                (opt->is_all_unlimited == FLAG_YES || opt->out->row_ct <= 100));
    case OUT_MODE_LIST:
        return opt->out->master_columns != nullptr;
    default:
        return false;
    }
}

// Where a row failed: the column of the value being filled, and for classic dumps the
// table too (the Data Pump driver names the table itself when it passes over it).
std::string failed_where(const dump* dp, const table* tbl, const record* rec)
{
    std::string where;
    if (dp->dump_type != DUMP_KIND_DATAPUMP) {
        where = " テーブル名: (" + classic_name_to_sjis(dp->env_charset, tbl->name) + ")";
    }
    if (rec->column_ct >= 0 && rec->column_ct < data_value_count(tbl)) {
        where += std::string(" カラム名: (") + tbl->columns[data_column(tbl, rec->column_ct)].name + ")";
    }
    return where;
}

// The failure's summary goes to the state dump and, with its detail and place, to the user.
int failed(const option* opt, dump* dp, table* tbl, const unsigned char* row, const record* rec, const char* format,
           int rc)
{
    char position[256];
    std::snprintf(position, sizeof position, format, rc);
    e2c_state_dump(position, opt, dp, tbl, row, dp->record_length);
    std::snprintf(opt->out->message, MESSAGE_SIZE, "%s %s%s", position, tbl->message,
                  failed_where(dp, tbl, rec).c_str());
    return rc;
}

// The row's line straight from the reader's cut, when the table's plan allows it and
// the writer would write no header before it.
bool text_directly(const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec, int* rc)
{
    const row_text_plan& plan = dp->rows->text;
    if (!plan.usable || opt->out->row_ct == 0 || opt->out->row_writer != plan.writer) return false;
    if (!plan.texter(plan, opt, dp, tbl, row, run_output_buffer(opt))) return false;
    // As the parser leaves it: a value for every column.
    rec->column_ct = tbl->column_ct;
    ++opt->out->row_ct;
    *rc = run_output_done(opt);
    return true;
}

}  // namespace

int end_of_record_output_failed(const option* opt, dump* dp, table* tbl, const unsigned char* row, const record* rec, int rc)
{
    return failed(opt, dp, tbl, row, rec, "ERROR: 内部処理エラー(e2c_end_of_record() e2c_output_export_record() rc=%d)",
                  rc);
}

namespace {

// One row parsed and handed to the writer on this thread.
int parse_and_write(row_parser parse, const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    int rc = RTN_OK;
    if (dp->rows != nullptr && text_directly(opt, dp, tbl, row, rec, &rc)) {
        return rc != RTN_OK ? end_of_record_output_failed(opt, dp, tbl, row, rec, rc) : rc;
    }
    rc = parse(opt, dp, tbl, row, rec);
    if (rc != RTN_OK) {
        return failed(opt, dp, tbl, row, rec,
                      "ERROR: 内部処理エラー(e2c_end_of_record() e2c_parse_export_record() rc=%d)", rc);
    }
    if (dp->rows != nullptr) {
        rc = rows_deliver(*dp->rows, opt, dp, tbl, rec);
    } else if (opt->out->row_writer != nullptr) {
        rc = opt->out->row_writer(opt, dp, tbl, rec);
    } else {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_end_of_record() no row writer)");
        return RTN_ERROR;
    }
    if (rc != RTN_OK && rc != RTN_MAXROWS) {
        return failed(opt, dp, tbl, row, rec,
                      "ERROR: 内部処理エラー(e2c_end_of_record() e2c_output_export_record() rc=%d)", rc);
    }
    return rc;
}

int write_row(row_parser parse, const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    if (opt->max_rows > 0 && opt->max_rows < opt->out->row_ct) {
        return RTN_MAXROWS;
    }
    row_pipeline* p = rows_pipeline(dp->rows);
    if (p != nullptr) {
        return pipeline_take_row(*p, parse, opt, dp, tbl, row, rec, parse_and_write);
    }
    return parse_and_write(parse, opt, dp, tbl, row, rec);
}

int write_lob_file(row_parser parse, const option* opt, dump* dp, table* tbl, const unsigned char* row, record* rec)
{
    int rc = parse(opt, dp, tbl, row, rec);
    if (rc != RTN_OK) {
        return failed(opt, dp, tbl, row, rec, "ERROR: e2c_end_of_record() e2c_parse_export_record() rc=%d", rc);
    }
    return lob_file_write(opt, dp, tbl, rec);
}

void finish_row(dump* dp, table* tbl)
{
    ++tbl->record_ct;
    if (dp->lob_col_ct != 0) {
        dp->is_column_num = 1;
    }
    clear_row_state(dp);
    dp->is_exists_lob = 0;
}

}  // namespace

void clear_row_state(dump* dp)
{
    dp->col_ct = 0;
    dp->lob_col_ct = 0;
    dp->record_length = 0;
    dp->is_end_lob = 0;
    dp->is_end_record = 0;
    // Rows passed over clear it too: no row's LOB values reach the next row.
    if (dp->rows != nullptr) {
        row_lobs_clear(dp->rows->lobs);
    }
}

void fill_missing_values(const table* tbl, record* rec)
{
    int i = rec->column_ct;
    for (; i < tbl->column_ct && i < rec->value_ct; ++i) {
        value* v = &rec->values[i];
        value_set_null(v);
        if (tbl->columns[data_column(tbl, i)].type == COL_NOT_SUPPORT) {
            value_set_text(v, "%NOT_SUPPORT%", 13);
        }
    }
    rec->column_ct = i;
}

int end_of_record_threadable(row_parser parse, row_texter text, const option* opt, dump* dp, table* tbl,
                             const unsigned char* row, record* rec)
{
    if (!dp->is_end_record) {
        return RTN_OK;
    }
    if (dp->rows != nullptr && !dp->rows->text.settled) {
        row_text_settle(dp->rows->text, text, opt, tbl);
    }
    int rc = RTN_OK;
    if (dp->record_length != 0 && is_output(opt)) {
        rc = write_row(parse, opt, dp, tbl, row, rec);
    } else if (opt->out_mode == OUT_MODE_LOB_FILES) {
        rc = write_lob_file(parse, opt, dp, tbl, row, rec);
    } else if (dp->record_length != 0 && rows_observing(dp->rows)) {
        // Rows no writer takes are still cut into values for the observer.
        rc = parse(opt, dp, tbl, row, rec);
        if (rc != RTN_OK) {
            rc = failed(opt, dp, tbl, row, rec, "ERROR: 内部処理エラー(e2c_end_of_record() e2c_parse_export_record() rc=%d)",
                        rc);
        }
    }
    if (rc != RTN_OK) {
        return rc;
    }
    finish_row(dp, tbl);
    return RTN_OK;
}

