// Statements of the classic stream (walk step 2).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "classic/classic_walk.h"
#include "classic/ddl_parser.h"
#include "classic/ddl_tokenizer.h"
#include "classic/insert_order.h"
#include "rows/lob_values.h"
#include "rows/name_text.h"
#include "rows/output_files.h"
#include "classic/walk_selection.h"
#include "core/console_text.h"

namespace {

constexpr size_t OBJECT_NAME_LIMIT = NAME_LEN + 4;  // the name, its quotes and some slack

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// The text from the first double quote to the end, without one pair of quotes;
// empty when there is none or it is too long.
std::string quoted_name(std::string_view s)
{
    size_t q = s.find('"');
    if (q == std::string_view::npos || s.size() - q >= OBJECT_NAME_LIMIT) {
        return {};
    }
    return ddl_unquote(std::string(s.substr(q)));
}

// Token after `skip` bytes, without its double quotes.
std::string token_after(const classic_walk& w, std::string_view s, size_t skip)
{
    int pos = static_cast<int>(skip);
    int depth = 0;
    int kind = 0;
    std::string token;
    if (ddl_next_token(w.dp->env_charset, s.data(), static_cast<int>(s.size()), &pos, &token, &kind,
                       &depth) != 0) {
        return {};
    }
    return ddl_unquote(token);
}

void on_table(classic_walk& w, std::string_view s)
{
    w.object_name = classic_name_to_sjis(w.dp->env_charset, quoted_name(s));
    const option* opt = w.opt;
    if (opt->selected_table_ct > 0 && std::strcmp(opt->selected_tables[0].name, "DUAL") == 0 &&
        opt->select_mode < SELECT_PARTITION && w.object_name.size() < static_cast<size_t>(NAME_SIZE)) {
        std::strcpy(w.tbl->name, w.object_name.c_str());
    }
}

void on_connect(classic_walk& w, std::string_view s)
{
    std::string user = token_after(w, s, 8);
    if (!user.empty() && user.size() <= static_cast<size_t>(NAME_LEN)) {
        w.pending_owner = classic_name_to_sjis(w.dp->env_charset, user);
    }
}

int parse_failed(classic_walk& w)
{
    std::snprintf(w.opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイルDDL解析エラー (\"%s\")",
                  path_for_message(w.opt->dump_file).c_str());
    return RTN_ERROR;
}

// A table with a name over the limit is damage: it is said at once, named at the run's end
// and marked in a listing, and its rows are passed over so the tables behind it still come.
int refuse_over_limit(classic_walk& w, const std::string& name)
{
    int rc = w.opt->out_mode == OUT_MODE_LIST ? select_table(w) : RTN_OK;
    std::string shown = classic_name_to_sjis(w.dp->env_charset, w.tbl->name);
    console_printf(stderr, "WARNING: 名前の長さが制限(%d)を超えているためテーブルを読み飛ばしました。 テーブル名: (%s) 名前: (%s)\n",
                   NAME_LEN, shown.c_str(), name.c_str());
    walk_note_damaged(w);
    w.dp->is_find_table = 0;
    w.name_over_limit = true;
    return rc;
}

bool is_external(std::string_view create)
{
    return create.find(" ORGANIZATION EXTERNAL") != std::string_view::npos;
}

int on_create_table(classic_walk& w, std::string_view s)
{
    const option* opt = w.opt;
    dump* dp = w.dp;
    table* tbl = w.tbl;
    walk_check_data_came(w);
    w.pending_partition.clear();
    w.partition_ordinal = 0;
    walk_close_table_file(w);
    if (opt->out_mode == OUT_MODE_LIST) {
        walk_store_rows(w);
    }
    if (dp->is_find_table && (opt->out_mode == OUT_MODE_TABLE || opt->out_mode == OUT_MODE_FIRST)) {
        w.stop = true;
        return RTN_OK;
    }
    std::string over_limit;
    w.name_over_limit = false;
    if (ddl_parse(opt, s, dp, tbl, &over_limit) != RTN_OK && over_limit.empty()) {
        return parse_failed(w);
    }
    dp->lob_length = 0;
    tbl->record_ct = 0;
    if (!w.pending_owner.empty()) {
        std::strcpy(tbl->owner, w.pending_owner.c_str());
    }
    if (tbl->column_ct == 0) {
        return RTN_OK;
    }
    dp->is_find_table = 0;
    int rc = over_limit.empty() ? select_table(w) : refuse_over_limit(w, over_limit);
    if (rc != RTN_OK) {
        return rc;
    }
    // Its rows are wanted (or counted, in a listing) once its INSERT INTO comes; an
    // external table's rows lie outside the database, and exp writes none.
    w.awaiting_data = over_limit.empty() && !is_external(s) &&
                      (dp->is_find_table || (opt->out_mode == OUT_MODE_LIST && w.rows_entry >= 0));
    w.table_col_ct = tbl->column_ct;
    w.table_lob_ct = tbl->lob_column_ct;
    w.table_sum = tbl->column_ct + tbl->lob_column_ct;
    dp->record_length = 0;
    dp->is_exists_lob = tbl->lob_column_ct != 0 ? 1 : 0;
    return RTN_OK;
}

bool is_lob_group(int type)
{
    return type == COL_BLOB || type == COL_CLOB || type == COL_NCLOB || type == COL_BFILE || type == COL_NOT_SUPPORT;
}

// Rows hold the values the INSERT INTO statement lists, the LOB section those of its
// LOB columns, in the statement's order.
void follow_data_order(classic_walk& w)
{
    const table* tbl = w.tbl;
    if (tbl->data_order_ct == 0) {
        return;
    }
    w.table_sum = tbl->data_order_ct;
    for (int j = 0; j < tbl->data_order_ct; ++j) {
        w.table_sum += is_lob_group(tbl->columns[tbl->data_order[j]].type) ? 1 : 0;
    }
    const option* opt = w.opt;
    if (opt->out_mode == OUT_MODE_LOB_FILES && w.dp->is_find_table) {
        opt->out->lob_column_idx = find_lob_column(tbl, opt->lob_column_name);
    }
}

void on_insert(classic_walk& w, std::string_view s)
{
    std::string name = token_after(w, s, 11);
    const option* opt = w.opt;
    w.data_exported = true;
    w.awaiting_data = false;
    // A name over the limit was kept cut to it.
    if (w.name_over_limit && name.size() > static_cast<size_t>(NAME_LEN)) {
        name.resize(NAME_LEN);
    }
    if (name != w.tbl->name) {
        // exp writes a table's INSERT INTO right behind its CREATE TABLE: data under
        // another name is damage, and that table's rows are lost.
        w.dp->is_find_table = 0;
        walk_drop_entry(w);
        std::string shown = classic_name_to_sjis(w.dp->env_charset, name);
        w.damaged.push_back(w.tbl->owner[0] != '\0' ? std::string(w.tbl->owner) + "." + shown : shown);
        if (opt->out_mode == OUT_MODE_ALL && opt->out_method == OUT_METHOD_TEXT_PER_TABLE &&
            opt->out->stream != stdout) {
            walk_close_table_file(w);
        }
        console_printf(stderr, "WARNING: 行データを解析できないためテーブルを読み飛ばしました。 テーブル名: (%s)\n",
                       shown.c_str());
        return;
    }
    if (!w.pending_owner.empty()) {
        std::strcpy(w.tbl->owner, w.pending_owner.c_str());
    }
    if (w.object_name.empty() && w.pending_partition.empty() && !w.name_over_limit) {
        return;
    }
    std::string unknown;
    if (!insert_order_read(w.dp->env_charset, s, w.tbl, &unknown)) {
        walk_refuse_table(w, unknown);
        return;
    }
    follow_data_order(w);
    walk_prepare_rows(w);
    w.dp->step = STEP_DATA_HEADER;
    w.dp->data_step = CLASSIC_DATA_HEADER;
}

bool is_ignored_create(std::string_view s)
{
    return starts_with(s, "CREATE ");
}

// Only an INSERT INTO statement lists bind variables: one that lost its start to damage
// still shows that the dump holds rows.
bool has_bind_list(std::string_view s)
{
    return s.find(" VALUES (:1") != std::string_view::npos;
}

}  // namespace

int walk_statement(classic_walk& w)
{
    std::string_view s(reinterpret_cast<const char*>(w.stmt.data()), static_cast<size_t>(w.stmt_len));
    if (!w.data_exported && has_bind_list(s)) {
        w.data_exported = true;
    }
    if (starts_with(s, "PARTITION \"") || starts_with(s, "COMPARTITION \"")) {
        on_partition(w, quoted_name(s), CAT_PARTITION);
    } else if (starts_with(s, "SUBPARTITION \"")) {
        on_partition(w, quoted_name(s), CAT_SUBPARTITION);
    } else if (starts_with(s, "TABLE \"")) {
        on_table(w, s);
    } else if (starts_with(s, "CREATE TABLE \"")) {
        return on_create_table(w, s);
    } else if (starts_with(s, "CREATE FORMAT92TRIG")) {
        w.dp->step = STEP_TRIGGER;
    } else if (is_ignored_create(s)) {
        return RTN_OK;
    } else if (starts_with(s, "CALTER TABLE")) {
        w.dp->step = STEP_ALTER;
        w.dp->data_step = ALTER_SKIP_FROM;
        w.terminator = 1;
    } else if (starts_with(s, "INSERT INTO \"")) {
        on_insert(w, s);
    } else if (starts_with(s, "CONNECT ")) {
        on_connect(w, s);
    } else if (s == "EXIT") {
        walk_check_data_came(w);
        w.closed = true;  // exp's closing record: the file may end from here on
    }
    return RTN_OK;
}
