// What happens to the current table when its data ends or it is passed over.
#include <cstdio>

#include "classic/classic_walk.h"
#include "rows/name_text.h"
#include "rows/output_files.h"
#include "core/console_text.h"
#include "rows/pipeline_run.h"

void walk_close_table_file(classic_walk& w)
{
    const option* opt = w.opt;
    if (opt->out_mode == OUT_MODE_ALL && opt->out_method == OUT_METHOD_TEXT_PER_TABLE) {
        close_output(opt);
    }
}

namespace {

// Back to statements without the current table's remaining data.
void leave_table(classic_walk& w, table_status status)
{
    dump* dp = w.dp;
    rows_table_end(w.output, status);
    if (dp->is_find_table) {
        w.refused_selected = true;
        w.refused_name = w.tbl->name;
    }
    dp->step = STEP_STATEMENTS;
    dp->is_find_table = 0;
    w.in_table_data = false;
    w.stmt_len = 0;
}

}  // namespace

void walk_pass_over(classic_walk& w)
{
    leave_table(w, table_status::passed_over);
    walk_drop_entry(w);
}

// The entry of a table whose data is not read leaves the catalogue; the rows counted from
// here on belong to no entry, so no later store overwrites another entry's rows.
void walk_drop_entry(classic_walk& w)
{
    if (w.opt->out_mode == OUT_MODE_LIST && w.cat->entry_ct > 0) {
        --w.cat->entry_ct;
    }
    w.rows_entry = -1;
}

int walk_end_of_table(classic_walk& w)
{
    const option* opt = w.opt;
    dump* dp = w.dp;
    int rc = rows_table_end(w.output, table_status::complete);
    if (rc == RTN_OK) {
        rc = rows_progress(w.output, opt, w.in.pos, true);
    }
    dp->step = STEP_STATEMENTS;
    w.in_table_data = false;
    w.stmt_len = 0;
    if (dp->is_find_table && (opt->out_mode == OUT_MODE_TABLE || opt->out_mode == OUT_MODE_FIRST) &&
        opt->select_mode != SELECT_TABLE && opt->select_mode != SELECT_PARTITION) {
        w.stop = true;
    }
    return rc;
}

void walk_store_rows(classic_walk& w)
{
    if (w.rows_entry >= 0 && w.rows_entry < w.cat->entry_ct) {
        w.cat->entries[w.rows_entry].rows = w.tbl->record_ct;
    }
}

void walk_refuse_table(classic_walk& w, const std::string& column)
{
    const option* opt = w.opt;
    // The table's rows taken so far go to its file before it closes. One of them that
    // failed stops the run there, as on one thread, before this row is ever reached.
    if (pipeline_sync(w.output) != RTN_OK) {
        w.stop = true;
        leave_table(w, table_status::failed);
        return;
    }
    std::string name = classic_name_to_sjis(w.dp->env_charset, w.tbl->name);
    walk_close_table_file(w);
    // Said on the spot in every run: the table's rows are missing from the output.
    std::snprintf(opt->out->message, MESSAGE_SIZE, "WARNING: 行データを解析できないためテーブルを読み飛ばしました。");
    if (column.empty()) {
        console_printf(stderr, "%s テーブル名: (%s)\n", opt->out->message, name.c_str());
    } else {
        console_printf(stderr, "%s テーブル名: (%s) カラム名: (%s)\n", opt->out->message, name.c_str(), column.c_str());
    }
    opt->out->message[0] = '\0';
    walk_note_damaged(w);
    leave_table(w, table_status::failed);
}

void walk_check_data_came(classic_walk& w)
{
    if (!w.awaiting_data) {
        return;
    }
    w.awaiting_data = false;
    // A dump exported without rows has no INSERT INTO at all: nothing is missing there.
    if (!w.data_exported) {
        return;
    }
    std::string name = classic_name_to_sjis(w.dp->env_charset, w.tbl->name);
    console_printf(stderr, "WARNING: 行データを解析できないためテーブルを読み飛ばしました。 テーブル名: (%s)\n", name.c_str());
    walk_note_damaged(w);
}

// A damaged table keeps its listing entry, with the rows read before the damage.
void walk_note_damaged(classic_walk& w)
{
    std::string name = classic_name_to_sjis(w.dp->env_charset, w.tbl->name);
    if (w.tbl->owner[0] != '\0') name = std::string(w.tbl->owner) + "." + name;
    if (w.damaged.empty() || w.damaged.back() != name) w.damaged.push_back(name);
    if (w.rows_entry >= 0 && w.rows_entry < w.cat->entry_ct) {
        walk_store_rows(w);
        w.cat->entries[w.rows_entry].damaged = true;
        w.rows_entry = -1;
    }
}
