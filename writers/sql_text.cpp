#include "writers/sql_text.h"

#include "core/codes.h"
#include "values/charset_lead.h"

namespace {

// The escape of one single-byte character, or nullptr when it stands as it is.
const char* escape_of(int dialect, char c)
{
    if (c == '\'') {
        return "''";
    }
    if (dialect != SQL_POSTGRESQL && dialect != SQL_MYSQL) {
        return nullptr;
    }
    switch (c) {
    case '\\': return "\\\\";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '"': return dialect == SQL_MYSQL ? "\\\"" : nullptr;
    // The mysql client refuses a raw NUL in a script; PostgreSQL cannot store one at all.
    case '\0': return dialect == SQL_MYSQL ? "\\0" : nullptr;
    default: return nullptr;
    }
}

}  // namespace

void sql_escape_text(int dialect, int charset, std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 8);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t n = qln_char_size(charset, text, pos);
        const char* escape = n == 1 ? escape_of(dialect, text[pos]) : nullptr;
        if (escape != nullptr) {
            out += escape;
        } else {
            out.append(text, pos, n);
        }
        pos += n;
    }
    text.swap(out);
}

void sql_append_quoted(int dialect, const std::string& escaped, std::string& out)
{
    if (dialect == SQL_POSTGRESQL) {
        out += 'E';
    }
    out += '\'';
    out += escaped;
    out += '\'';
}
