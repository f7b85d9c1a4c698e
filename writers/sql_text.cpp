#include "writers/sql_text.h"

#include <string>

#include "core/codes.h"
#include "values/charset_lead.h"

namespace {

// Oracle string literals hold at most 4000 bytes; longer texts are joined from pieces.
constexpr size_t ORACLE_LITERAL_MAX = 4000;

// SQL*Plus reads a statement line by line (a blank line ends it) and cannot take a NUL:
// line breaks and NUL leave the literal and join it as CHR() calls, so that each
// statement stays on one line.
const char* oracle_escape_of(char c)
{
    switch (c) {
    case '\n': return "'||CHR(10)||'";
    case '\r': return "'||CHR(13)||'";
    case '\0': return "'||CHR(0)||'";
    default: return nullptr;
    }
}

// The escape of one single-byte character, or nullptr when it stands as it is.
const char* escape_of(int dialect, char c)
{
    if (c == '\'') {
        return "''";
    }
    if (dialect != SQL_POSTGRESQL && dialect != SQL_MYSQL) {
        return oracle_escape_of(c);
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
    size_t piece = 0;  // bytes of the current Oracle literal piece
    while (pos < text.size()) {
        size_t n = qln_char_size(charset, text, pos);
        const char* escape = n == 1 ? escape_of(dialect, text[pos]) : nullptr;
        size_t added = escape != nullptr ? std::char_traits<char>::length(escape) : n;
        bool leaves_literal = escape != nullptr && escape[0] == '\'' && escape[1] == '|';
        if (dialect == SQL_ORACLE && !leaves_literal && piece + added > ORACLE_LITERAL_MAX) {
            out += "'||'";
            piece = 0;
        }
        if (escape != nullptr) {
            out += escape;
        } else {
            out.append(text, pos, n);
        }
        piece = leaves_literal ? 0 : piece + added;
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
