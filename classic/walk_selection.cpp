/*
 * Decides at each CREATE TABLE and partition statement whether the rows that follow are wanted,
 * and keeps the catalogue of tables and partitions. The answer goes into dp->is_find_table, which
 * the statement walk clears before it calls select_table, so most paths here only set it. A
 * partition statement comes later and can change that answer, because on_partition first appends
 * its entry and then selects by it. w.rows_entry ties the two jobs together: it is the index of
 * the entry that walk_store_rows will give the row count.
 */
#include "classic/walk_selection.h"

#include <cstdio>
#include <cstring>

#include "classic/insert_order.h"
#include "rows/name_text.h"
#include "rows/output_files.h"

namespace {

// An entry without an owner matches its table name under every owner. The dump's table name is
// converted first, as the selection is compared in SJIS.
bool matches_selection(const classic_walk& w)
{
    const option* opt = w.opt;
    const table* tbl = w.tbl;
    std::string name = classic_name_to_sjis(w.dp->env_charset, tbl->name);
    for (int i = 0; i < opt->selected_table_ct; ++i) {
        const selected_table& s = opt->selected_tables[i];
        if ((s.owner[0] == '\0' || names_equal_nocase(s.owner, tbl->owner)) &&
            names_equal_nocase(s.name, name)) {
            return true;
        }
    }
    return false;
}

void append_table_entry(classic_walk& w)
{
    catalogue* cat = w.cat;
    catalogue_entry* added = catalogue_add_entry(cat);
    if (added == nullptr) {
        // With -1, walk_store_rows does nothing, so this table's count cannot land in an earlier
        // entry.
        w.rows_entry = -1;
        return;
    }
    const table* tbl = w.tbl;
    catalogue_entry& e = *added;
    e.kind = tbl->is_partitioned ? CAT_PARTITIONED : CAT_TABLE;
    std::snprintf(e.owner, sizeof e.owner, "%s", tbl->owner);
    std::string name = classic_name_to_sjis(w.dp->env_charset, tbl->name);
    std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
    if (catalogue_set_columns(&e, tbl->columns.data(), tbl->column_ct) != RTN_OK) {
        e.column_ct = 0;  // listed without its columns
    }
    e.rows = 0;
    e.damaged = false;
    w.rows_entry = cat->entry_ct - 1;
}

// LOB file runs select like the Data Pump walk: the table named by TABLE, which must
// have the column, or else every table that has it.
int select_lob_table(classic_walk& w)
{
    const option* opt = w.opt;
    dump* dp = w.dp;
    bool named = opt->selected_table_ct > 0;
    if (named && !matches_selection(w)) {
        return RTN_OK;
    }
    int idx = find_lob_column(w.tbl, opt->lob_column_name);
    // A missing column is an error only for a table the user named; in a run over all tables it
    // just means this one is passed by.
    if (idx < 0) {
        if (named) {
            std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: LOBカラム(%s)が見つかりませんでした。",
                          opt->lob_column_name);
            return RTN_ERROR;
        }
        return RTN_OK;
    }
    // Provisional: follow_data_order looks the position up again once the INSERT INTO has given
    // the order of the values.
    opt->out->lob_column_idx = idx;
    std::free(opt->out->lob_buffer);
    opt->out->lob_buffer = nullptr;
    opt->out->lob_buffer_length = 0;
    opt->out->lob_buffer_size = 0;
    dp->is_find_table = 1;
    w.found = true;
    return RTN_OK;
}

void append_partition_entry(classic_walk& w, const std::string& name, int kind)
{
    catalogue* cat = w.cat;
    if (name.size() > static_cast<size_t>(NAME_LEN)) {
        return;
    }
    // The rows counted so far belong to the previous entry, so they are stored before the count
    // restarts. If P1 had 500 rows when P2 is announced, 500 goes to P1's entry and P2 counts from
    // 0. When no entry can be added, the count is not reset and goes on under the old entry.
    walk_store_rows(w);
    catalogue_entry* added = catalogue_add_entry(cat);
    if (added == nullptr) {
        return;
    }
    w.tbl->record_ct = 0;
    catalogue_entry& e = *added;
    e.kind = kind;
    e.owner[0] = '\0';
    std::string shown = classic_name_to_sjis(w.dp->env_charset, name);
    std::snprintf(e.name, sizeof e.name, "%s%s", kind == CAT_PARTITION ? "+" : " +", shown.c_str());
    e.column_ct = 0;
    e.rows = 0;
    e.damaged = false;
    w.rows_entry = cat->entry_ct - 1;
}

int last_kind(const classic_walk& w)
{
    return w.cat->entry_ct > 0 ? w.cat->entries[w.cat->entry_ct - 1].kind : CAT_TABLE;
}

// A selected partition matches by name, or else by its number among the table's
// partitions (PARTITION=1,3).
bool partition_matches(classic_walk& w, const std::string& name, int kind)
{
    option* opt = w.opt;
    // Selected names carry the listing's prefix: "+P1" loses one character, " +SP1" loses two.
    int prefix = opt->select_mode == SELECT_SUBPARTITION ? 2 : 1;
    for (int i = 0; i < opt->selected_partition_ct; ++i) {
        const selected_partition& p = opt->selected_partitions[i];
        std::string wanted(p.name);
        wanted = wanted.size() >= static_cast<size_t>(prefix) ? wanted.substr(static_cast<size_t>(prefix)) : "";
        wanted = classic_name_from_sjis(w.dp->env_charset, wanted);
        // Written before the comparison, so after a match the first selected table is the one
        // matched, and without a match it is the last one tried.
        std::snprintf(opt->selected_tables[0].name, NAME_SIZE, "%s", p.table);
        if (!names_equal_nocase(p.table, w.object_name)) {
            continue;
        }
        // Numbers start at 1 and count partitions only; a subpartition can match by name alone.
        if (wanted == name || (kind == CAT_PARTITION && p.number >= 1 && p.number == w.partition_ordinal)) {
            return true;
        }
    }
    return false;
}

void select_partition(classic_walk& w, const std::string& name, int kind)
{
    option* opt = w.opt;
    dump* dp = w.dp;
    if (opt->select_mode == SELECT_TABLE) {
        std::string wanted = opt->selected_table_ct > 0 ? opt->selected_tables[0].name : "";
        if (wanted == w.object_name) {
            dp->is_find_table = 1;
        }
    } else if (opt->select_mode == SELECT_PARTITION || opt->select_mode == SELECT_SUBPARTITION) {
        if (partition_matches(w, name, kind)) {
            dp->is_find_table = 1;
            w.found = true;
            // The mode follows the entry just appended, and walk_end_of_table reads it: after a
            // subpartition's rows the walk stops, after a partition's it goes on to look for more.
            opt->select_mode = last_kind(w) == CAT_SUBPARTITION ? SELECT_SUBPARTITION : SELECT_PARTITION;
        } else if (last_kind(w) != CAT_SUBPARTITION) {
            // A subpartition that does not match leaves the flag alone, so those under a selected
            // partition stay selected.
            dp->is_find_table = 0;
        }
    } else if (dp->is_find_table) {
        // SELECT_TABLE keeps walk_end_of_table from stopping after the first partition's rows; the
        // next CREATE TABLE ends the walk instead.
        opt->select_mode = SELECT_TABLE;
    }
}

}  // namespace

int select_table(classic_walk& w)
{
    const option* opt = w.opt;
    dump* dp = w.dp;
    opt->out->lob_column_idx = -1;
    switch (opt->out_mode) {
    case OUT_MODE_TABLE:
        // With partitions selected, only a matching partition statement finds the table.
        if (opt->select_mode < SELECT_PARTITION && matches_selection(w)) {
            dp->is_find_table = 1;
            w.found = true;
        }
        break;
    case OUT_MODE_FIRST:
        dp->is_find_table = 1;
        w.found = true;
        break;
    case OUT_MODE_ALL:
        // OWNER= narrows ALL=Y to that owner's tables.
        if (opt->selected_tables[0].owner[0] != '\0' &&
            !names_equal_nocase(opt->selected_tables[0].owner, w.tbl->owner)) {
            break;
        }
        if (opt->out_method == OUT_METHOD_TEXT_PER_TABLE) {
            // Opened only after the owner check, so tables of other owners get no file. A failure
            // returns with the table still unselected.
            int rc = open_table_file(opt, dp->env_charset, w.tbl->name);
            if (rc != RTN_OK) {
                return rc;
            }
        }
        dp->is_find_table = 1;
        break;
    case OUT_MODE_LIST:
    case OUT_MODE_DEFINITIONS:
        append_table_entry(w);
        // A listing leaves the table unselected; its rows are still expected through w.rows_entry.
        dp->is_find_table = opt->out_mode == OUT_MODE_DEFINITIONS ? 1 : 0;
        break;
    case OUT_MODE_LOB_FILES:
        if (opt->lob_column_name[0] != '\0') {
            return select_lob_table(w);
        }
        break;
    default:
        break;
    }
    return RTN_OK;
}

void on_partition(classic_walk& w, const std::string& name, int kind)
{
    option* opt = w.opt;
    dump* dp = w.dp;
    w.pending_partition = name;
    if (kind == CAT_PARTITION) {
        ++w.partition_ordinal;
    }
    // Must come before select_partition, which reads the kind of the last catalogue entry.
    append_partition_entry(w, name, kind);
    if (opt->out_mode == OUT_MODE_TABLE) {
        select_partition(w, name, kind);
    }
    if (opt->out_mode == OUT_MODE_FIRST &&
        (opt->select_mode < SELECT_TABLE || opt->select_mode > SELECT_SUBPARTITION) && dp->is_find_table) {
        opt->select_mode = SELECT_TABLE;
    }
}

// Position of the named LOB column among the BLOB, CLOB and NCLOB columns in data
// order, or -1.
int find_lob_column(const table* tbl, const char* name)
{
    int ordinal = 0;
    for (int j = 0; j < tbl->column_ct; ++j) {
        const int i = data_column(tbl, j);
        int t = tbl->columns[i].type;
        if (t != COL_BLOB && t != COL_CLOB && t != COL_NCLOB) {
            continue;
        }
        if (names_equal_nocase(tbl->columns[i].name, name)) {
            return ordinal;
        }
        // Only these three types advance the position, so a BFILE is not counted: for data in the
        // order ID NUMBER, A CLOB, F BFILE, B BLOB, the name B gives 1.
        ++ordinal;
    }
    return -1;
}
