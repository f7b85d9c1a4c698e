/*
 * Runs the built quilcli on one dump through the shell and condenses the outcome into a
 * conversion: exit status, records per output file and the error text. The two comparison
 * functions work only on that result, because convert_all deletes the output folder and error file
 * before it returns. One compares two results file by file, the other cuts the table names out of
 * the error text.
 */
#include "damage_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// Records of a CSV text: line ends outside quoted fields.
long long records_in(const std::string& text)
{
    long long records = 0;
    bool quoted = false;
    for (char c : text) {
        // A quote escaped by doubling flips the state twice and so leaves it unchanged.
        if (c == '"') quoted = !quoted;
        if (c == '\n' && !quoted) ++records;
    }
    return records;
}

}  // namespace

conversion convert_all(const std::string& dump, const std::string& work)
{
    static int run = 0;
    const fs::path out = fs::path(work) / ("out" + std::to_string(++run));
    fs::create_directories(out);
    const std::string err = out.string() + ".err";
    // Japanese messages, as the tests compare them, whatever the caller's locale.
    std::string cmd = "env -u LANG -u LC_MESSAGES LC_ALL=C.UTF-8 LANGUAGE=ja timeout -s KILL 120 '" + std::string(QL_BINARY_DIR) + "/apps/quilcli' 'FILE=" + dump +
                      "' ALL=Y HEADER=N OUT_CHARSET=UTF8 'OUT_FILE=" + out.string() + "' >/dev/null 2>'" + err +
                      "' </dev/null";
    int rc = std::system(cmd.c_str());
    conversion c;
    c.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    if (c.status == 137) c.status = 124;  // killed by timeout's SIGKILL
    for (const auto& e : fs::directory_iterator(out)) {
        c.tables[e.path().filename().string()] = records_in(read_file(e.path().string()));
    }
    c.err = read_file(err);
    fs::remove_all(out);
    fs::remove(err);
    return c;
}

std::string short_tables(const conversion& whole, const conversion& damaged)
{
    std::string shortfall;
    // Only losses count: a file present only in the damaged run, or with more records there, adds
    // nothing.
    for (const auto& [file, records] : whole.tables) {
        auto it = damaged.tables.find(file);
        if (it == damaged.tables.end()) {
            shortfall += " " + file + " (missing)";
        } else if (it->second < records) {
            shortfall += " " + file + " (" + std::to_string(it->second) + " of " + std::to_string(records) + ")";
        }
    }
    return shortfall;
}

std::string named_damaged(const conversion& c)
{
    static const std::string line = "ERROR: 行データを最後まで読めなかったテーブルがあります。(";
    const size_t at = c.err.find(line);
    if (at == std::string::npos) return {};
    static const std::string names = "テーブル名: ";
    const size_t from = c.err.find(names, at);
    const size_t end = c.err.find('\n', at);
    // The label must stand on the message's own line. Without a final line feed, end is npos, so
    // this check passes and substr takes the rest.
    if (from == std::string::npos || from > end) return {};
    return c.err.substr(from + names.size(), end == std::string::npos ? end : end - from - names.size());
}
