#include "writers/sql_script.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "rows/row_sink.h"
#include "writers/sql_ddl.h"
#include "writers/sql_names.h"
#include "writers/sql_writer.h"

namespace {

enum script_stage {
    SCRIPT_NONE,      // nothing written yet: the next row starts the script
    SCRIPT_BETWEEN,   // preamble written, no table open
    SCRIPT_IN_TABLE,  // a table's transaction is open
};

// One run writes one script at a time.
struct script_state {
    script_stage stage = SCRIPT_NONE;
    std::string table_key;            // owner and name of the open table
    std::set<std::string> created;    // tables whose CREATE TABLE was written
    std::map<std::string, std::string> names;  // table key -> the name the script writes
    std::set<std::string> taken;               // names written for a table so far
    sql_column_names columns;                  // the INSERT statements' column names
};

script_state& state()
{
    static script_state s;
    return s;
}

const char* client_encoding(int dialect, int charset)
{
    bool pg = dialect == SQL_POSTGRESQL;
    switch (charset) {
    case CS_SJIS: return pg ? "SJIS" : "cp932";
    case CS_EUC: return pg ? "EUC_JP" : "ujis";
    case CS_UTF8: return pg ? "UTF8" : "utf8mb4";
    default: return nullptr;
    }
}

const char* oracle_charset(int charset)
{
    switch (charset) {
    case CS_SJIS: return "JA16SJIS";
    case CS_EUC: return "JA16EUC";
    case CS_UTF8: return "AL32UTF8";
    default: return nullptr;
    }
}

std::string preamble(const option* opt)
{
    std::string text;
    const char* encoding = client_encoding(opt->sql_dialect, opt->out_charset);
    if (opt->sql_dialect == SQL_POSTGRESQL) {
        if (encoding != nullptr) text += std::string("SET client_encoding = '") + encoding + "';\n";
        text += "SET TIME ZONE 'UTC';\n";
    } else if (opt->sql_dialect == SQL_MYSQL) {
        // The mysql client finds quotes by its own character set, in which a Shift-JIS
        // second byte 0x5C would read as a backslash; \C sets both its and the server's.
        if (opt->out_charset == CS_SJIS) text += "\\C cp932\n";
        if (encoding != nullptr) text += std::string("SET NAMES ") + encoding + ";\n";
        text += "SET time_zone = '+00:00';\n";
    } else {
        text += "SET DEFINE OFF;\n";
        const char* charset = oracle_charset(opt->out_charset);
        if (charset != nullptr) text += std::string("-- SQL*Plus reads this script with NLS_LANG=.") + charset + "\n";
        text += "ALTER SESSION SET TIME_ZONE = '+00:00';\n";
    }
    return text;
}

const char* begin_transaction(int dialect)
{
    if (dialect == SQL_POSTGRESQL) return "BEGIN;\n";
    if (dialect == SQL_MYSQL) return "START TRANSACTION;\n";
    return "";  // Oracle opens a transaction with the first INSERT
}

int put(const option* opt, const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), opt->out->stream) != text.size()) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: SQLファイル書き込みエラー");
        return RTN_WRITE;
    }
    return RTN_OK;
}

std::string table_key(const table* tbl) { return std::string(tbl->owner) + "." + tbl->name; }

// Why the script writes a table under another name than its own.
struct renaming {
    bool taken = false;  // another owner's table of the script has its name
    bool cut = false;    // the name is longer than the database takes
};

// The name the script writes for the table: its own, or, in a script that creates its
// tables, OWNER_NAME when another owner's table took its own name before (two owners'
// tables of one name would otherwise be one table); either shortened when the database
// takes no name that long. `why` tells which, at the first call for the table.
const std::string& script_name(const option* opt, const dump* dp, const table* tbl, renaming* why = nullptr)
{
    script_state& s = state();
    const std::string key = table_key(tbl);
    auto known = s.names.find(key);
    if (why != nullptr) *why = renaming{};
    if (known != s.names.end()) return known->second;
    std::string full;
    std::string name = sql_table_name(opt, dp, tbl, &full);
    bool taken = false;
    if (opt->sql_ddl && s.taken.count(name) != 0) {
        taken = true;
        name = sql_owner_table_name(opt, dp, tbl, "", &full);
        for (int n = 2; s.taken.count(name) != 0; ++n) {
            name = sql_owner_table_name(opt, dp, tbl, std::string(1, '_').append(std::to_string(n)), &full);
        }
    }
    if (why != nullptr) *why = renaming{taken, !full.empty()};
    s.taken.insert(name);
    return s.names.emplace(key, name).first->second;
}

// The table's CREATE TABLE, once per run, with a comment when the script renames it.
std::string definition(const option* opt, const dump* dp, const table* tbl, const std::string& key)
{
    script_state& s = state();
    if (!opt->sql_ddl || !s.created.insert(key).second) return "";
    renaming why;
    const std::string& name = script_name(opt, dp, tbl, &why);
    std::string text;
    if (why.taken || why.cut) {
        text += "-- " + sql_comment_text(sql_table_text(opt, dp, tbl)) + " is created as " + sql_comment_text(name) +
                ": ";
        if (why.taken) text += "another owner's table of this script has its name";
        if (why.taken && why.cut) text += "; ";
        if (why.cut) text += sql_name_limit_text(opt->sql_dialect);
        text += "\n";
    }
    return text + sql_create_table_as(opt, dp, tbl, name);
}

// The text that comes before the first row of a table.
std::string table_start(const option* opt, const dump* dp, const table* tbl, const std::string& key)
{
    script_state& s = state();
    std::string text;
    if (s.stage == SCRIPT_NONE) text += preamble(opt);
    if (s.stage == SCRIPT_IN_TABLE) text += "COMMIT;\n";
    text += definition(opt, dp, tbl, key);
    text += begin_transaction(opt->sql_dialect);
    return text;
}

// Ends the previous table's transaction and opens this one's at its first row.
int open_table(const option* opt, const dump* dp, const table* tbl)
{
    script_state& s = state();
    std::string key = table_key(tbl);
    if (s.stage == SCRIPT_IN_TABLE && key == s.table_key) return RTN_OK;
    int rc = put(opt, table_start(opt, dp, tbl, key));
    if (rc != RTN_OK) return rc;
    s.stage = SCRIPT_IN_TABLE;
    s.table_key = key;
    return RTN_OK;
}

// The SQL writers read of the dump only its kind and the set its names are held in.
dump names_of(const table_plan& plan)
{
    dump dp{};
    dp.dump_type = plan.dump_kind;
    dp.env_charset = plan.name_charset;
    return dp;
}

int inline_lob_row(void* self, const table_plan& plan, const row_view& row)
{
    auto* opt = static_cast<const option*>(self);
    if (plan.source == nullptr || row.rec == nullptr) return RTN_OK;
    const dump dp = names_of(plan);
    int rc = open_table(opt, &dp, plan.source);
    return rc == RTN_OK ? sql_write_row_lobs(opt, &dp, plan, row.rec, row.lobs, script_name(opt, &dp, plan.source),
                                             &state().columns)
                        : rc;
}

int plan_begin(void* self, const table_plan& plan) { return sql_script_plan_begin(static_cast<const option*>(self), plan); }

}  // namespace

int sql_script_plan_begin(const option* opt, const table_plan& plan)
{
    if (plan.source == nullptr) return RTN_OK;
    const dump dp = names_of(plan);
    return sql_script_table_begin(opt, &dp, plan.source);
}

row_sink sql_inline_lob_sink(option* opt)
{
    row_sink sink;
    sink.self = opt;
    sink.begin = plan_begin;
    sink.row = inline_lob_row;
    sink.wants_lobs = true;
    return sink;
}

int sql_script_table_begin(const option* opt, const dump* dp, const table* tbl)
{
    script_state& s = state();
    const std::string key = table_key(tbl);
    if (!opt->sql_ddl || s.created.count(key) != 0) return RTN_OK;
    std::string text;
    if (s.stage == SCRIPT_NONE) text += preamble(opt);
    if (s.stage == SCRIPT_IN_TABLE) text += "COMMIT;\n";
    s.stage = SCRIPT_BETWEEN;
    text += definition(opt, dp, tbl, key);
    return put(opt, text);
}

int sql_script_row(const option* opt, dump* dp, table* tbl, record* rec)
{
    int rc = open_table(opt, dp, tbl);
    return rc == RTN_OK ? sql_write_row_as(opt, dp, tbl, rec, script_name(opt, dp, tbl), &state().columns) : rc;
}

int sql_script_end(const option* opt)
{
    script_state& s = state();
    bool open = s.stage == SCRIPT_IN_TABLE;
    s = script_state();
    return open ? put(opt, "COMMIT;\n") : RTN_OK;
}
