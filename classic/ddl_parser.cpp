#include "classic/ddl_parser.h"

#include <cstring>
#include <string>

#include "classic/ddl_tokenizer.h"
#include "rows/name_text.h"

namespace {

constexpr size_t MAX_DECLARATION = 80;

struct ddl_cursor {
    int charset = 0;
    const char* text = nullptr;
    int len = 0;
    int pos = 0;
    int depth = 0;
    std::string token;
    int kind = 0;
    std::string over_limit;  // the first name over the limit, as shown


    bool next() { return ddl_next_token(charset, text, len, &pos, &token, &kind, &depth) == 0; }
};

bool is_constraint_start(const std::string& word)
{
    return word == "PRIMARY" || word == "CONSTRAINT" || word == "FOREIGN";
}

bool is_constraint_end(const std::string& word)
{
    static const char* const words[] = {"ENABLE",   "DISABLE",    "VALIDATE",
                                        "NOVALIDATE", "RELY",     "NORELY",
                                        "DEFERRABLE", "IMMEDIATE", "DEFERRED"};
    for (const char* w : words) {
        if (word == w) {
            return true;
        }
    }
    return false;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// Oracle never writes a name over its limit, so such a name is damage. It is cut to the
// limit and noted, so that the table's data can still be passed over row by row.
std::string within_limit(ddl_cursor& c, std::string name)
{
    if (name.size() > static_cast<size_t>(NAME_LEN)) {
        if (c.over_limit.empty()) {
            c.over_limit = classic_name_to_sjis(c.charset, std::string_view(name).substr(0, 2 * NAME_LEN));
        }
        name.resize(NAME_LEN);
    }
    return name;
}

// Where the search for the table name stands among the statement's first words.
enum class name_stage {
    before_create,  // CREATE not yet met at depth 0
    before_table,   // CREATE met; TABLE may follow after other words (GLOBAL TEMPORARY ...)
    at_name,        // TABLE met: the next word is the name
};

// Finds CREATE and TABLE at depth 0 and takes the table name.
int parse_table_name(ddl_cursor& c, table* tbl)
{
    name_stage stage = name_stage::before_create;
    while (c.next()) {
        if (c.token.empty()) {
            continue;
        }
        if (stage == name_stage::before_create) {
            if (c.depth == 0 && c.token == "CREATE") stage = name_stage::before_table;
        } else if (stage == name_stage::before_table) {
            if (c.depth == 0 && c.token == "TABLE") stage = name_stage::at_name;
        } else {
            std::string name = within_limit(c, ddl_unquote(c.token));
            std::strcpy(tbl->name, name.c_str());
            return RTN_OK;
        }
    }
    return RTN_ERROR;
}

// Skips a table-level constraint up to its state keyword at depth 1.
void skip_constraint(ddl_cursor& c)
{
    while (c.next()) {
        if (c.depth == 1 && is_constraint_end(c.token)) {
            return;
        }
    }
}

// Follows a column's NOT NULL constraint through its words, named or not: "NOT NULL
// ENABLE", "CONSTRAINT "C" NOT NULL ENABLE". Only words at the column's own level count,
// so a CHECK (X IS NOT NULL) or a literal says nothing; a constraint that is disabled or
// not validated leaves the column's stored values unchecked, so NULLs may be among them.
struct not_null_reader {
    enum class stage { none, saw_not, constrained };
    stage at = stage::none;
    bool checked = false;

    void take(const ddl_cursor& c)
    {
        if (c.depth != 1 || c.kind != DDL_TOKEN_WORD) {
            at = stage::none;
            return;
        }
        if (at == stage::saw_not && c.token == "NULL") {
            at = stage::constrained;
            checked = true;
        } else if (at == stage::constrained && (c.token == "DISABLE" || c.token == "NOVALIDATE")) {
            checked = false;
        } else if (at != stage::constrained || !is_constraint_end(c.token)) {
            at = c.token == "NOT" ? stage::saw_not : stage::none;
        }
    }
};

// One column entry; *list_end is set when the list's closing parenthesis was met.
int parse_column(ddl_cursor& c, const dump* dp, table* tbl, bool* list_end)
{
    std::string name = within_limit(c, ddl_unquote(c.token));
    int decl_start = c.pos;
    int decl_end = decl_start;
    bool stopped = false;
    not_null_reader not_null;
    while (c.next()) {
        if ((c.kind == DDL_TOKEN_COMMA && c.depth == 1) || c.depth == 0) {
            stopped = true;
            *list_end = c.depth == 0;
            break;
        }
        not_null.take(c);
        decl_end = c.pos;
    }
    if (!stopped) {
        return RTN_ERROR;
    }
    std::string_view decl =
        trim(std::string_view(c.text + decl_start, static_cast<size_t>(decl_end - decl_start)));
    if (decl.empty()) {
        return RTN_ERROR;
    }
    // The type and its numbers come first; a long DEFAULT or CHECK clause behind them
    // must not make the whole dump unreadable.
    decl = decl.substr(0, MAX_DECLARATION);
    column* col = table_next_column(tbl);
    if (col == nullptr) {
        return tbl->column_ct >= MAX_COLUMNS ? RTN_OVERFLOW : RTN_NOMEMORY;
    }
    std::string shown = classic_name_to_sjis(dp->env_charset, name);
    if (shown.size() > static_cast<size_t>(NAME_SHOWN_LEN)) {
        shown.resize(NAME_SHOWN_LEN);
    }
    std::strcpy(col->name, shown.c_str());
    col->charset_id = dp->tbl_charset;
    ddl_fill_column(decl, dp, tbl, col);
    col->not_null = not_null.checked ? 1 : 0;
    ++tbl->column_ct;
    return RTN_OK;
}

int parse_column_list(ddl_cursor& c, const dump* dp, table* tbl)
{
    while (c.next()) {
        if (c.token.empty()) {
            continue;
        }
        if (c.depth == 0) {
            return RTN_OK;
        }
        if (c.depth != 1) {
            continue;
        }
        if (is_constraint_start(ddl_unquote(c.token))) {
            skip_constraint(c);
            continue;
        }
        bool list_end = false;
        int rc = parse_column(c, dp, tbl, &list_end);
        if (rc != RTN_OK || list_end) {
            return rc;
        }
    }
    return RTN_OK;
}

void parse_table_options(ddl_cursor& c, table* tbl)
{
    do {
        if (c.depth == 0 && c.token == "PARTITION") {
            tbl->is_partitioned = true;
        } else if (c.depth == 0 && c.token == "SUBPARTITION") {
            tbl->is_subpartitioned = true;
        }
    } while (c.next());
}

}  // namespace

int ddl_parse(const option* opt, std::string_view statement, dump* dp, table* tbl, std::string* over_limit)
{
    tbl->is_partitioned = false;
    tbl->is_subpartitioned = false;
    tbl->column_ct = 0;
    tbl->lob_column_ct = 0;
    tbl->is_long_taw = 0;
    tbl->data_order_ct = 0;
    ddl_cursor c;
    c.charset = dp->env_charset;
    c.text = statement.data();
    c.len = static_cast<int>(statement.size());
    int rc = parse_table_name(c, tbl);
    if (rc == RTN_OK) {
        rc = parse_column_list(c, dp, tbl);
    }
    if (rc == RTN_OK) {
        parse_table_options(c, tbl);
    }
    if (rc == RTN_OK && !c.over_limit.empty()) {
        if (over_limit != nullptr) {
            *over_limit = c.over_limit;
        }
        return RTN_OVERFLOW;
    }
    return rc;
}
