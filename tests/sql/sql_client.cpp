/*
 * Builds shell commands for the psql and mysql clients, runs them through popen and reports
 * failure as text, with "" for success. Calls that change a server go through checked, which adds
 * the error stream to the reported output; server_rows calls run itself and splits what the client
 * prints. The dialect picks the client at each step, and any dialect other than SQL_POSTGRESQL
 * gets mysql.
 */
#include "sql_client.h"

#include <cctype>
#include <cstdio>
#include <sys/wait.h>

#include "core/codes.h"

namespace {

struct command_result {
    // The command's exit code, or -1 when it could not be started or did not exit normally.
    int status;
    std::string out;
};

command_result run(const std::string& command)
{
    command_result r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        r.out = "cannot run: " + command;
        return r;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
        r.out.append(buffer, n);
    }
    // Called only after reading to the end, since pclose waits for the command and yields its
    // status.
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Makes one shell word: it's becomes 'it'\''s'. Inside single quotes the shell leaves dollar
// signs, backslashes and line breaks alone.
std::string quote(const std::string& text)
{
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string client(int dialect)
{
    std::string base = QL_SQL_SERVERS;
    if (dialect == SQL_POSTGRESQL) {
        // Times read back in UTC, the zone the scripts load them in.
        return "PGTZ=UTC psql -X -q -h " + base + "/pg -U postgres -v ON_ERROR_STOP=1 ";
    }
    // mysql accepts --no-defaults only as its first option, so further options must follow this
    // text.
    return "mysql --no-defaults -S " + base + "/my/sock -uroot ";
}

std::string failure_of(const std::string& command, const command_result& r)
{
    if (r.status == 0) {
        return "";
    }
    return "status " + std::to_string(r.status) + " of " + command + "\n" + r.out;
}

std::string checked(const std::string& command)
{
    return failure_of(command, run(command + " 2>&1"));
}

const char* client_encoding(int dialect, int out_charset)
{
    bool pg = dialect == SQL_POSTGRESQL;
    switch (out_charset) {
    case CS_SJIS: return pg ? "SJIS" : "cp932";
    case CS_EUC: return pg ? "EUC_JP" : "ujis";
    default: return pg ? "UTF8" : "utf8mb4";
    }
}

}  // namespace

// Other characters collapse into one underscore: "a--b.DMP" gives "ql_a_b_dmp". The result goes
// into SQL unquoted. The cut at 60 leaves three bytes for a caller's suffix within PostgreSQL's
// 63-byte limit.
std::string database_name(const std::string& test_name)
{
    std::string db = "ql_";
    for (char c : test_name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            db += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (db.back() != '_') {
            db += '_';
        }
    }
    return db.substr(0, 60);
}

std::string server_fresh_database(int dialect, const std::string& db)
{
    if (dialect == SQL_POSTGRESQL) {
        // Two -c options, because PostgreSQL refuses DROP and CREATE DATABASE inside a transaction
        // and one -c with both would be one. template0 allows an encoding that differs from
        // template1's.
        return checked(client(dialect) + "-d postgres -c " + quote("DROP DATABASE IF EXISTS " + db) + " -c " +
                       quote("CREATE DATABASE " + db + " ENCODING 'UTF8' TEMPLATE template0"));
    }
    return checked(client(dialect) + "-e " +
                   quote("DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db +
                         " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"));
}

std::string server_execute(int dialect, const std::string& db, const std::string& sql)
{
    if (dialect == SQL_POSTGRESQL) {
        return checked(client(dialect) + "-d " + db + " -c " + quote(sql));
    }
    return checked(client(dialect) + db + " -e " + quote(sql));
}

std::string server_load(int dialect, const std::string& db, const std::string& script, int out_charset)
{
    // A negative character set leaves the client as it starts: the script says it.
    std::string encoding = out_charset >= 0 ? client_encoding(dialect, out_charset) : "";
    if (dialect == SQL_POSTGRESQL) {
        // An environment setting has to stand before the program's name, while mysql takes its
        // option after client().
        std::string told = encoding.empty() ? "" : "PGCLIENTENCODING=" + encoding + " ";
        return checked(told + client(dialect) + "-d " + db + " -f " + quote(script));
    }
    std::string told = encoding.empty() ? "" : "--default-character-set=" + encoding + " ";
    return checked(client(dialect) + told + db + " < " + quote(script));
}

std::vector<std::vector<std::string>> server_rows(int dialect, const std::string& db,
                                                  const std::string& query, std::string* error)
{
    std::string command = dialect == SQL_POSTGRESQL
                              ? client(dialect) + "-d " + db + " -At -F '\t' -P null=NULL -c " + quote(query)
                              : client(dialect) + "-N -B " + db + " -e " + quote(query);
    // The error stream is not merged here, so that notices are not parsed as rows.
    command_result r = run(command);
    *error = failure_of(command, r);
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    // After a failure no rows are parsed, and *error tells why. "1\ta\n2\t\n" gives {1, a} and {2,
    // ""}: the text behind the last tab is a field even when empty. psql prints tabs and line
    // breaks inside values as they are, so a query has to keep them out of its result.
    while (r.status == 0 && at < r.out.size()) {
        size_t end = r.out.find('\n', at);
        std::string line = r.out.substr(at, end - at);
        at = end == std::string::npos ? r.out.size() : end + 1;
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
            fields.push_back(line.substr(from, tab - from));
        }
        fields.push_back(line.substr(from));
        rows.push_back(fields);
    }
    return rows;
}
