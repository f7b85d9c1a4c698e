/*
 * Turns the column list of an INSERT INTO statement into a map from data position to column index,
 * and uses it to put decoded records back into table order. The table's columns must be filled
 * before the list is read, since names are looked up among them. A data_order_ct of 0 means that
 * records stay as they are.
 */
#include "classic/insert_order.h"

#include <vector>

#include "classic/ddl_tokenizer.h"
#include "rows/name_text.h"
#include "values/value.h"

namespace {

// The names between the parentheses after the table name, with their quotes.
std::vector<std::string> listed_names(int charset, std::string_view statement)
{
    std::vector<std::string> names;
    const char* text = statement.data();
    const int len = static_cast<int>(statement.size());
    int pos = 11;  // "INSERT INTO"
    int depth = 0;
    int kind = 0;
    std::string token;
    // Without a list the second token is a word such as VALUES, and no names are returned.
    if (ddl_next_token(charset, text, len, &pos, &token, &kind, &depth) != 0 ||  // the table name
        ddl_next_token(charset, text, len, &pos, &token, &kind, &depth) != 0 || kind != DDL_TOKEN_OPEN) {
        return names;
    }
    // The opening parenthesis has set depth to 1, so the one that closes the list brings it to 0
    // and ends the loop. Commas have empty text and are passed over.
    while (ddl_next_token(charset, text, len, &pos, &token, &kind, &depth) == 0 && depth > 0) {
        if (!token.empty()) {
            names.push_back(token);
        }
    }
    return names;
}

// A quoted name matches exactly, a bare one without regard to case.
int find_column(const table* tbl, int charset, const std::string& token)
{
    bool quoted = token.size() >= 2 && token.front() == '"' && token.back() == '"';
    std::string raw = ddl_unquote(token);
    if (raw.size() > static_cast<size_t>(NAME_LEN)) {
        raw.resize(NAME_LEN);  // as the CREATE TABLE parser keeps a name over the limit
    }
    // The limit counts bytes of the dump's character set, so the cut has to come before the
    // conversion, which can change the length.
    std::string name = classic_name_to_sjis(charset, raw);
    for (int i = 0; i < tbl->column_ct; ++i) {
        if (quoted ? name == tbl->columns[i].name : names_equal_nocase(name, tbl->columns[i].name)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

bool insert_order_read(int charset, std::string_view statement, table* tbl, std::string* unknown)
{
    tbl->data_order_ct = 0;
    tbl->data_order.assign(static_cast<size_t>(tbl->column_ct), 0);
    std::vector<std::string> names = listed_names(charset, statement);
    if (names.empty()) {
        return true;
    }
    std::vector<bool> listed(static_cast<size_t>(tbl->column_ct), false);
    int m = 0;
    bool same = static_cast<int>(names.size()) == tbl->column_ct;
    for (const std::string& token : names) {
        // Once every column is taken, a further name is refused here, before data_order could be
        // written past its end.
        int i = m < tbl->column_ct ? find_column(tbl, charset, token) : -1;
        if (i < 0 || listed[static_cast<size_t>(i)]) {
            *unknown = classic_name_to_sjis(charset, ddl_unquote(token));
            return false;
        }
        listed[static_cast<size_t>(i)] = true;
        same = same && i == m;
        tbl->data_order[m++] = i;
    }
    if (same) {
        return true;
    }
    // Unlisted columns follow in table order, so that data_order names each column once. For
    // columns A, B, C, D and the list (C, A) it becomes 2, 0, 1, 3.
    for (int i = 0; i < tbl->column_ct; ++i) {
        if (!listed[static_cast<size_t>(i)]) {
            tbl->data_order[m++] = i;
        }
    }
    tbl->data_order_ct = static_cast<int32_t>(names.size());
    return true;
}

// Run it once per record, after missing values are filled in, because it moves all column_ct
// values and a second run would shuffle them again.
void insert_order_apply(const table* tbl, record* rec)
{
    if (tbl->data_order_ct == 0) {
        return;
    }
    // Values own their text buffers: moving the records keeps each buffer once.
    std::vector<value> moved(static_cast<size_t>(tbl->column_ct));
    for (int j = 0; j < tbl->column_ct; ++j) {
        moved[static_cast<size_t>(tbl->data_order[j])] = rec->values[j];
    }
    // Copied back in a second pass, as writing straight into rec->values would overwrite values
    // not yet moved.
    for (int i = 0; i < tbl->column_ct; ++i) {
        rec->values[i] = moved[static_cast<size_t>(i)];
    }
}
