#include "writers/sql_lob.h"

#include <atomic>
#include <string_view>

#include "core/codes.h"
#include "writers/sql_text.h"

namespace {

// HEXTORAW takes a character literal of at most 4000 hexadecimal digits.
constexpr size_t ORACLE_RAW_LITERAL_MAX = 2000;

std::atomic<uint64_t> left_out{0};

void append_hex(const std::vector<unsigned char>& bytes, std::string& out)
{
    static const char digits[] = "0123456789ABCDEF";
    out.reserve(out.size() + bytes.size() * 2 + 32);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

bool is_binary(int type) { return type == COL_BLOB || type == COL_LONG_RAW; }

// NULL, or in Oracle the empty LOB, with the reason as a comment. A LONG RAW column
// takes no LOB locator: NULL there too.
void append_left_out(int dialect, int type, const std::string& why, std::string& out)
{
    left_out.fetch_add(1, std::memory_order_relaxed);
    if (dialect == SQL_ORACLE && type != COL_LONG_RAW) {
        out += is_binary(type) ? "EMPTY_BLOB()" : "EMPTY_CLOB()";
    } else {
        out += "NULL";
    }
    out += " /* " + why + " */";
}

void append_binary(int dialect, int type, const std::vector<unsigned char>& bytes, std::string& out)
{
    if (dialect == SQL_POSTGRESQL) {
        out += "decode('";
        append_hex(bytes, out);
        out += "','hex')";
    } else if (dialect == SQL_MYSQL) {
        out += "X'";
        append_hex(bytes, out);
        out += "'";
    } else if (bytes.empty()) {
        // Oracle keeps an empty LONG RAW as NULL, and only a BLOB has an empty value.
        out += type == COL_LONG_RAW ? "NULL" : "EMPTY_BLOB()";
    } else {
        out += "HEXTORAW('";
        append_hex(bytes, out);
        out += "')";
    }
}

// Oracle's escaped text is literal pieces joined by '||' (long texts, line breaks as
// CHR()): the first piece becomes a CLOB, so that every join after it is one of CLOBs.
void append_oracle_clob(const std::string& escaped, std::string& out)
{
    size_t end = 0;
    while (end < escaped.size()) {
        if (escaped[end] == '\'' && end + 1 < escaped.size() && escaped[end + 1] == '\'') {
            end += 2;  // a doubled quote within the piece
            continue;
        }
        if (escaped[end] == '\'') break;  // the piece ends: '||...
        ++end;
    }
    out += "TO_CLOB('";
    out.append(escaped, 0, end);
    out += "')";
    if (end < escaped.size()) {
        out.append(escaped, end + 1, std::string::npos);
        out += '\'';
    }
}

void append_text(int dialect, int out_charset, const column_plan& column, const captured_lob& value,
                 std::string& out)
{
    std::string text;
    std::string_view stored(reinterpret_cast<const char*>(value.bytes.data()), value.bytes.size());
    qln_charset_run(column.converter, stored, text);
    if (dialect == SQL_ORACLE && text.empty()) {
        out += "EMPTY_CLOB()";
        return;
    }
    sql_escape_text(dialect, out_charset >= 0 ? out_charset : column.charset, text);
    if (dialect == SQL_ORACLE) {
        append_oracle_clob(text, out);
    } else {
        sql_append_quoted(dialect, text, out);
    }
}

}  // namespace

bool sql_lob_takes_part(bool lob_inline, int type)
{
    return lob_inline && (type == COL_BLOB || type == COL_CLOB || type == COL_NCLOB || type == COL_LONG_RAW);
}

void sql_append_lob(int dialect, int out_charset, const column_plan& column, const captured_lob& value,
                    std::string& out)
{
    if (value.too_long) {
        append_left_out(dialect, column.type,
                        "LOB value over " + std::to_string(ROW_LOB_BYTES_MAX / 1048576) +
                            " MiB left out: LOB_COLUMN_NAME writes it to files",
                        out);
    } else if (is_binary(column.type) && dialect == SQL_ORACLE && value.bytes.size() > ORACLE_RAW_LITERAL_MAX) {
        append_left_out(dialect, column.type,
                        std::string(column.type == COL_LONG_RAW ? "LONG RAW" : "BLOB") + " value of " +
                            std::to_string(value.bytes.size()) +
                            " bytes left out: longer than HEXTORAW takes",
                        out);
    } else if (is_binary(column.type)) {
        append_binary(dialect, column.type, value.bytes, out);
    } else {
        append_text(dialect, out_charset, column, value, out);
    }
}

void sql_append_lob_not_kept(int dialect, int type, std::string& out)
{
    append_left_out(dialect, type, "LOB value left out: the row has more LOB values than are kept", out);
}

uint64_t sql_lobs_left_out() { return left_out.load(std::memory_order_relaxed); }
