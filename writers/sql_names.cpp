#include "writers/sql_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "values/charset_convert.h"
#include "values/charset_lead.h"

namespace {

constexpr int DATAPUMP_DUMP = 0;  // dump->dump_type of a Data Pump dump

// Words each database refuses as a bare table or column name. Oracle's list is its
// documented reserved words; PostgreSQL's and MariaDB's are the words their parsers
// refuse in CREATE TABLE and INSERT (PostgreSQL's "reserved" keywords).
const char* const ORACLE_RESERVED[] = {
    "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
    "CLUSTER", "COLUMN", "COLUMN_VALUE", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE",
    "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE",
    "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT",
    "INDEX", "INITIAL", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG",
    "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE", "MODIFY", "NESTED_TABLE_ID", "NOAUDIT", "NOCOMPRESS", "NOT",
    "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE",
    "PRIOR", "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM",
    "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM",
    "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE",
    "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH",
};

const char* const POSTGRESQL_RESERVED[] = {
    "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "AUTHORIZATION",
    "BINARY", "BOTH", "CASE", "CAST", "CHECK", "COLLATE", "COLLATION", "COLUMN", "CONCURRENTLY",
    "CONSTRAINT", "CREATE", "CROSS", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DESC", "DISTINCT", "DO",
    "ELSE", "END", "EXCEPT", "FALSE", "FETCH", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GRANT", "GROUP",
    "HAVING", "ILIKE", "IN", "INITIALLY", "INNER", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LATERAL",
    "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL",
    "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER", "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES",
    "RETURNING", "RIGHT", "SELECT", "SESSION_USER", "SIMILAR", "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE",
    "THEN", "TO", "TRAILING", "TRUE", "UNION", "UNIQUE", "USER", "USING", "VARIADIC", "VERBOSE", "WHEN",
    "WHERE", "WINDOW", "WITH",
};

const char* const MYSQL_RESERVED[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "BEFORE", "BETWEEN",
    "BIGINT", "BINARY", "BLOB", "BOTH", "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER",
    "CHECK", "COLLATE", "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS",
    "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
    "DATABASE", "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL",
    "DECLARE", "DEFAULT", "DELAYED", "DELETE", "DELETE_DOMAIN_ID", "DESC", "DESCRIBE", "DETERMINISTIC",
    "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DO_DOMAIN_IDS", "DROP", "DUAL", "EACH", "ELSE", "ELSEIF",
    "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN", "FALSE", "FETCH", "FLOAT", "FLOAT4",
    "FLOAT8", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "GENERATED", "GET", "GRANT", "GROUP",
    "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE",
    "IGNORE_DOMAIN_IDS", "IN", "INDEX", "INFILE", "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT", "INT1",
    "INT2", "INT3", "INT4", "INT8", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IS", "ITERATE", "JOIN",
    "KEY", "KEYS", "KILL", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES", "LOAD",
    "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY",
    "MASTER_DEMOTE_TO_REPLICA", "MASTER_DEMOTE_TO_SLAVE", "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH",
    "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND",
    "MOD", "MODIFIES", "NATURAL", "NOT", "NO_WRITE_TO_BINLOG", "NULL", "NUMERIC", "OFFSET", "ON",
    "OPTIMIZE", "OPTIONALLY", "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "OVER", "PAGE_CHECKSUM",
    "PARSE_VCOL_EXPR", "PARTITION", "PORTION", "PRECISION", "PRIMARY", "PROCEDURE", "PURGE", "RANGE",
    "READ", "READS", "READ_WRITE", "REAL", "RECURSIVE", "REFERENCES", "REF_SYSTEM_ID", "REGEXP", "RELEASE",
    "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN", "RETURNING", "REVOKE",
    "RIGHT", "RLIKE", "ROWS", "ROW_NUMBER", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND", "SELECT",
    "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SIGNAL", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL",
    "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT",
    "SSL", "STARTING", "STATS_AUTO_RECALC", "STATS_PERSISTENT", "STATS_SAMPLE_PAGES", "STORED",
    "STRAIGHT_JOIN", "TABLE", "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING",
    "TRIGGER", "TRUE", "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", "USING",
    "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING",
    "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL",
};

template <size_t N>
bool listed(const char* const (&words)[N], const std::string& upper)
{
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return upper == w; });
}

bool reserved(int dialect, const std::string& upper)
{
    if (dialect == SQL_POSTGRESQL) return listed(POSTGRESQL_RESERVED, upper);
    if (dialect == SQL_MYSQL) return listed(MYSQL_RESERVED, upper);
    return listed(ORACLE_RESERVED, upper);
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters an unquoted name may hold after its first letter.
bool plain_character(int dialect, char c)
{
    if (is_upper(c) || is_lower(c) || is_digit(c) || c == '_' || c == '$') return true;
    return dialect == SQL_ORACLE && c == '#';
}

bool needs_quotes(int dialect, const std::string& name)
{
    if (name.empty() || !(is_upper(name[0]) || is_lower(name[0]) || name[0] == '_')) return true;
    bool upper = false;
    bool lower = false;
    for (char c : name) {
        if (!plain_character(dialect, c)) return true;
        upper = upper || is_upper(c);
        lower = lower || is_lower(c);
    }
    // Oracle folds a bare name to upper case, the others to lower case (PostgreSQL) or
    // keep it (MySQL); a name in one case reads back as the same name either way.
    if (dialect == SQL_ORACLE ? lower : upper && lower) return true;
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; });
    return reserved(dialect, folded);
}

bool is_ascii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names are held in Shift-JIS, except the table name of a classic dump.
std::string in_script_charset(const option* opt, int charset, const char* name)
{
    std::string text = name;
    if (opt->out_charset >= 0 && !is_ascii(text)) {
        qln_convert_charset(charset, opt->out_charset, text);
    }
    return text;
}

constexpr size_t POSTGRESQL_NAME_BYTES = 63;   // longer names PostgreSQL cuts without a word
constexpr size_t MYSQL_NAME_CHARACTERS = 64;   // longer names MySQL and MariaDB refuse
constexpr int HASH_DIGITS = 8;
constexpr size_t UTF8_BYTES_PER_CHARACTER_MAX = 3;  // of a character a script's set holds in one or two bytes

// Scripts that create their tables fit the names to PostgreSQL and MySQL; Oracle takes
// the 128 bytes the dump holds, and a script without DDL=Y loads into tables of the
// user's making, named as the user chose.
bool fits_names(const option* opt)
{
    return opt->sql_ddl && (opt->sql_dialect == SQL_POSTGRESQL || opt->sql_dialect == SQL_MYSQL);
}

size_t name_limit(int dialect) { return dialect == SQL_MYSQL ? MYSQL_NAME_CHARACTERS : POSTGRESQL_NAME_BYTES; }

std::string in_utf8(int charset, std::string text)
{
    if (!is_ascii(text)) qln_convert_charset(charset, CS_UTF8, text);
    return text;
}

// The room a character takes: one in MySQL, which counts characters; its UTF-8 bytes in
// PostgreSQL, which counts bytes of the server's encoding (UTF-8 the widest it may keep).
size_t room(int dialect, int charset, std::string_view character)
{
    if (dialect == SQL_MYSQL || static_cast<unsigned char>(character[0]) < 0x80) return 1;
    return in_utf8(charset, std::string(character)).size();
}

// Whether the name is longer than the dialect takes. Most names are told by their
// length alone.
bool too_long(int dialect, int charset, const std::string& name)
{
    const size_t limit = name_limit(dialect);
    // MySQL counts characters, never more than the bytes.
    const bool by_size = dialect == SQL_MYSQL || is_ascii(name);
    if (name.size() <= (by_size ? limit : limit / UTF8_BYTES_PER_CHARACTER_MAX)) return false;
    size_t used = 0;
    for (size_t pos = 0; pos < name.size();) {
        const size_t n = qln_char_size(charset, name, pos);
        used += room(dialect, charset, std::string_view(name).substr(pos, n));
        pos += n;
    }
    return used > limit;
}

// FNV-1a of the name in UTF-8, so that scripts of every character set shorten a name
// alike.
std::string name_hash(int charset, const std::string& name, bool lower_case)
{
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : in_utf8(charset, name)) {
        h = (h ^ c) * 1099511628211ULL;
    }
    const char* digits = lower_case ? "0123456789abcdef" : "0123456789ABCDEF";
    const uint32_t folded = static_cast<uint32_t>(h ^ (h >> 32));
    std::string text(HASH_DIGITS, '0');
    for (int i = HASH_DIGITS - 1, shift = 0; i >= 0; --i, shift += 4) {
        text[static_cast<size_t>(i)] = digits[(folded >> shift) & 0x0F];
    }
    return text;
}

// The name's first whole characters, "_" and the hash of the whole name: names that
// share their start stay apart. The hash takes the name's case, so that the quoting
// stays as the whole name would have it.
std::string shortened(int dialect, int charset, const std::string& name)
{
    const bool lower_case = std::any_of(name.begin(), name.end(), is_lower) &&
                            std::none_of(name.begin(), name.end(), is_upper);
    const size_t budget = name_limit(dialect) - 1 - HASH_DIGITS;
    size_t used = 0;
    size_t end = 0;
    while (end < name.size()) {
        const size_t n = qln_char_size(charset, name, end);
        const size_t r = room(dialect, charset, std::string_view(name).substr(end, n));
        if (used + r > budget) break;
        used += r;
        end += n;
    }
    return name.substr(0, end) + "_" + name_hash(charset, name, lower_case);
}

// The name quoted as needed, shortened first when the script must fit it; *full gets
// the whole name then, and is cleared otherwise.
std::string fitted_name(const option* opt, int charset, const std::string& name, std::string* full)
{
    if (full != nullptr) full->clear();
    if (!fits_names(opt) || !too_long(opt->sql_dialect, charset, name)) {
        return sql_quote_name(opt->sql_dialect, charset, name);
    }
    if (full != nullptr) *full = name;
    return sql_quote_name(opt->sql_dialect, charset, shortened(opt->sql_dialect, charset, name));
}

}  // namespace

std::string sql_quote_name(int dialect, int charset, const std::string& name)
{
    if (!needs_quotes(dialect, name)) return name;
    char quote = dialect == SQL_MYSQL ? '`' : '"';
    std::string out(1, quote);
    size_t pos = 0;
    while (pos < name.size()) {
        size_t n = qln_char_size(charset, name, pos);
        if (n == 1 && name[pos] == quote) out += quote;
        out.append(name, pos, n);
        pos += n;
    }
    out += quote;
    return out;
}

std::string sql_column_name(const option* opt, const column& col, std::string* full)
{
    int charset = opt->out_charset >= 0 ? opt->out_charset : CS_SJIS;
    return fitted_name(opt, charset, in_script_charset(opt, CS_SJIS, col.name), full);
}

namespace {

int held_charset(const dump* dp) { return dp->dump_type == DATAPUMP_DUMP ? CS_SJIS : dp->env_charset; }

int script_charset(const option* opt, const dump* dp) { return opt->out_charset >= 0 ? opt->out_charset : held_charset(dp); }

}  // namespace

std::string sql_table_name(const option* opt, const dump* dp, const table* tbl, std::string* full)
{
    return fitted_name(opt, script_charset(opt, dp), in_script_charset(opt, held_charset(dp), tbl->name), full);
}

std::string sql_owner_table_name(const option* opt, const dump* dp, const table* tbl, const std::string& suffix,
                                 std::string* full)
{
    const std::string joined = std::string(tbl->owner) + "_" + tbl->name;
    return fitted_name(opt, script_charset(opt, dp), in_script_charset(opt, held_charset(dp), joined.c_str()) + suffix,
                       full);
}

std::string sql_comment_text(std::string text)
{
    // A line break in a name would end the comment and leave the rest as a statement.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return text;
}

std::string sql_name_limit_text(int dialect)
{
    return dialect == SQL_MYSQL ? "MySQL takes names of up to 64 characters"
                                : "PostgreSQL takes names of up to 63 bytes";
}

std::string sql_table_text(const option* opt, const dump* dp, const table* tbl)
{
    const std::string full = std::string(tbl->owner) + "." + tbl->name;
    return in_script_charset(opt, held_charset(dp), full.c_str());
}
