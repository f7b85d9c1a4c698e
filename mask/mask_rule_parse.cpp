#include <strings.h>

#include <string>

#include "core/keyword_tokenizer.h"
#include "mask/mask_arguments.h"

namespace {

struct form_name {
    const char* name;
    int form;
};

constexpr form_name FORMS[] = {
    {"YYYYMMDD", FORM_YYYYMMDD}, {"YYYYMM", FORM_YYYYMM}, {"YYMM", FORM_YYMM}, {"MMDD", FORM_MMDD},
    {"YYYY", FORM_YYYY},         {"YY", FORM_YY},         {"MM", FORM_MM},     {"DD", FORM_DD},
};

int form_of(const std::string& text)
{
    for (const auto& f : FORMS) {
        if (strcasecmp(text.c_str(), f.name) == 0) return f.form;
    }
    return FORM_NONE;
}

// Information kinds of earlier releases, refused by name.
bool dropped_kind(const std::string& text)
{
    for (const char* k : {"TELNO", "EMAIL", "BIRTHDAY"}) {
        if (strcasecmp(text.c_str(), k) == 0) return true;
    }
    return false;
}

// The caller takes 0 for an unknown name, so no method constant may be 0. An empty name, as in a
// value without "@", means FILL.
int method_of(const std::string& text)
{
    if (text.empty() || strcasecmp(text.c_str(), "FILL") == 0) return MASK_FILL;
    if (strcasecmp(text.c_str(), "STEP") == 0) return MASK_STEP;
    if (strcasecmp(text.c_str(), "FIRST") == 0) return MASK_FIRST;
    if (strcasecmp(text.c_str(), "RANDOM") == 0) return MASK_RANDOM;
    return 0;
}

// The value cut at its separators: ":" ends the table name (before any "@"), "@" the
// column name, and in the tail "." the method name. Second bytes of Shift-JIS characters
// are never taken for a separator.
struct rule_parts {
    std::string table;
    std::string column;
    std::string method;
    std::string form;
    bool has_separator = false;
    bool has_at = false;
    bool has_dot = false;
};

rule_parts cut(const std::string& v)
{
    rule_parts p;
    // Text goes to the column first, since a table name shows itself only at its ":".
    std::string* cur = &p.column;
    for (size_t i = 0; i < v.size();) {
        size_t n = sjis_char_length(v.data(), v.size(), i);
        char c = v[i];
        if (n == 1 && c == ':' && !p.has_separator) {
            // The text so far was the table name. The swap leaves the column empty, and cur still
            // points to it for what follows.
            p.table.swap(p.column);
            p.has_separator = true;
        } else if (n == 1 && c == '@' && !p.has_at) {
            cur = &p.method;
            // Setting has_separator too makes a ":" after the "@" plain text.
            p.has_separator = p.has_at = true;
        } else if (n == 1 && c == '.' && p.has_at && !p.has_dot) {
            cur = &p.form;
            p.has_dot = true;
        } else {
            cur->append(v, i, n);
        }
        i += n;
    }
    return p;
}

std::string value_message(const char* head, const std::string& value, const char* tail)
{
    return std::string(head) + value + tail;
}

}  // namespace

int mask_parse_rule(const std::string& value, mask_settings* ms, std::string* message)
{
    rule_parts p = cut(value);
    if (!p.has_separator && p.column.size() > NAME_LEN) {
        *message = "ERROR: 引数OBJECTの値の長さが制限(" + std::to_string(NAME_LEN) + ")を超えています。\n";
        return RTN_OVERFLOW;
    }
    for (const std::string* part : {&p.table, &p.column, &p.method, &p.form}) {
        if (part->size() > NAME_LEN) {
            *message = value_message("ERROR: 引数OBJECTの値(", value,
                                     (")の長さが制限(" + std::to_string(NAME_LEN) + ")を超えています。\n").c_str());
            return RTN_OVERFLOW;
        }
    }
    // Reached by "EMP:" and "@FILL" as well as by an empty value.
    if (p.column.empty()) {
        *message = value_message("ERROR: 引数OBJECTの値(", value, ")が不正です。\n");
        return RTN_INVALID;
    }

    mask_rule rule{};
    // Without a ".", the tail is a form name or else the method; after ".", a form name
    // sets the form and any other text leaves none.
    std::string& last = p.has_dot ? p.form : p.method;
    if (p.has_at && (rule.date_form = form_of(last)) != FORM_NONE) {
        if (!p.has_dot) p.method.clear();
    } else if (p.has_at && dropped_kind(last)) {
        *message = std::string("ERROR: 引数の情報種別(") + last + ")はバージョン(" + MASK_DROPPED_IN +
                   ")ではサポート外となりました。\n";
        return RTN_INVALID;
    }
    rule.method = method_of(p.method);
    if (rule.method == 0) {
        *message = value_message("ERROR: 引数OBJECTの値(", p.method, ")が不正です。\n");
        return RTN_INVALID;
    }
    if (ms->rules.size() >= static_cast<size_t>(MASK_RULE_LIMIT)) {
        *message = "ERROR: 引数OBJECTの数が制限値(" + std::to_string(MASK_RULE_LIMIT) + ")を超えました。\n";
        return RTN_OVERFLOW;
    }
    // copy writes no ending NUL; the zeros of rule{} supply it, so each array needs room for
    // NAME_LEN + 1 bytes.
    p.table.copy(rule.table, p.table.size());
    p.column.copy(rule.column, p.column.size());
    ms->rules.push_back(rule);
    return RTN_OK;
}
