// quilcli with standard error on a terminal: the progress line while the run goes and the
// summary at its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"
#include "core/codes.h"
#include "tools/fixture/fixture_file.h"

namespace {

std::string sample(const char* name) { return std::string(QL_SOURCE_DIR) + "/samples/" + name; }

// quilcli started with standard error on a new pseudo-terminal and standard output on
// /dev/null, under the given locale.
struct terminal_run {
    int master = -1;
    pid_t pid = -1;
    std::string seen;  // what the terminal has shown so far

    terminal_run(const std::vector<std::string>& args, const char* locale)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        std::string slave = ptsname(master);
        pid = fork();
        if (pid == 0) {
            int s = open(slave.c_str(), O_RDWR);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(s, 2);
            setenv("LC_ALL", locale, 1);
            for (const char* v : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_CTYPE", "QLV_DEBUG"}) unsetenv(v);
            std::string program = std::string(QL_BINARY_DIR) + "/apps/quilcli";
            std::vector<char*> argv{program.data()};
            std::vector<std::string> copies = args;
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~terminal_run()
    {
        if (pid > 0) waitpid(pid, nullptr, 0);
        if (master >= 0) close(master);
    }

    // Reads what the terminal shows until `until` matches it or `seconds` pass.
    bool read_until(const std::regex& until, int seconds)
    {
        for (int waited = 0; waited < seconds * 10; ++waited) {
            if (std::regex_search(seen, until)) return true;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[4096];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;  // the program has ended and closed the terminal
                seen.append(buf, static_cast<size_t>(n));
            }
        }
        return std::regex_search(seen, until);
    }

    int status()
    {
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};

}  // namespace

TEST(QuilcliTerminal, ProgressLineWhileTheRunGoesThenTheSummary)
{
    // The output is a FIFO nobody reads yet: the run, having read the dump, waits on its
    // first write long enough for the progress line to be drawn.
    std::string dir = temp_folder();
    std::string fifo = dir + "/rows.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    terminal_run run({"FILE=" + sample("sample_classic.dmp"), "TABLE=EMP", "OUT_CHARSET=UTF8", "OUT_FILE=" + fifo},
                     "C");
    ASSERT_GT(run.pid, 0);
    const std::regex progress(R"(\r\x1b\[K[0-9.]+ (B|KiB) / [0-9.]+ KiB \(100%\)  5 rows  [0-9,]+ rows/s  [A-Z]*\.?EMP)");
    EXPECT_TRUE(run.read_until(progress, 30)) << run.seen;

    int in = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    std::string rows;
    char buf[4096];
    for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;) rows.append(buf, static_cast<size_t>(n));
    close(in);
    EXPECT_EQ(rows.substr(0, 6), "EMPNO,");

    const std::regex summary("\r\x1b\\[KDone: tables 1, rows 5, output " + dir + "/rows.csv, [0-9]+\\.[0-9] s\r\n$");
    EXPECT_TRUE(run.read_until(summary, 30)) << run.seen;
    EXPECT_EQ(run.status(), 0);
    std::system(("rm -rf " + dir).c_str());
}

TEST(QuilcliTerminal, SummaryInTheConsoleLanguageAndNothingElseWhenNoTerminal)
{
    struct {
        std::vector<std::string> args;
        const char* locale;
        std::string summary;  // a regular expression; empty: no summary
        std::string message = "";  // what the run says without a terminal
    } cases[] = {
        {{"ALL=Y", "OUT_FILE=@"}, "ja_JP.UTF-8", "^完了: テーブル 2、行 8、出力 @、[0-9.]+ 秒\r\n$"},
        {{"TABLE=DEPT"}, "C", "^Done: tables 1, rows 3, output standard output, [0-9.]+ s\r\n$"},
        {{"LIST=Y"}, "C", ""},                // a listing is its own summary
        {{"TABLE=NOPE"}, "C", "^WARNING: "},  // a failed run: its message alone
        // A workbook's rows are counted too.
        {{"TABLE=EMP", "OUT_FORMAT=XLSX", "OUT_FILE=@/e.xlsx"}, "C",
         "^Wrote the Excel workbook \\(e.xlsx\\).\r\n(\r\x1b\\[K)?Done: tables 1, rows 5, output @/e.xlsx, [0-9.]+ s\r\n$",
         "Wrote the Excel workbook (e.xlsx).\n"},
        // A table without rows is a table read; the job's master table after the three
        // holds a row for the job and one a table.
        {{"FILE=@/empty.dmp", "ALL=Y", "OUT_FILE=@"}, "C", "^Done: tables 4, rows 7, output @, [0-9.]+ s\r\n$"},
    };
    for (const auto& c : cases) {
        std::string dir = temp_folder();
        std::string error;
        ASSERT_EQ(fixture_write_dump(dir + "/empty.dmp", R"(dump datapump
table APP.FIRST
column ID NUMBER(4)
row 1
table APP.NOTHING
column ID NUMBER(4)
table APP.LAST
column ID NUMBER(4)
row 2
row 3
)", &error), RTN_OK) << error;
        std::vector<std::string> args;
        if (c.args[0].substr(0, 5) != "FILE=") args.push_back("FILE=" + sample("sample_classic.dmp"));
        for (const auto& a : c.args) args.push_back(std::regex_replace(a, std::regex("@"), dir));
        std::string expected = std::regex_replace(c.summary, std::regex("@"), dir);
        // A slow machine (sanitizers, load) passes the first-draw delay: a progress line, cleared, may come first.
        if (!expected.empty()) expected = "^([^\n]*\x1b\\[K)?" + expected.substr(1);
        {
            terminal_run run(args, c.locale);
            ASSERT_GT(run.pid, 0);
            run.read_until(c.summary.empty() ? std::regex("\n$") : std::regex(expected), c.summary.empty() ? 2 : 30);
            if (c.summary.empty()) {
                EXPECT_EQ(run.seen, "") << c.args[0];
            } else {
                EXPECT_TRUE(std::regex_search(run.seen, std::regex(expected))) << c.args[0] << ": " << run.seen;
            }
            EXPECT_EQ(run.status(), c.summary == "^WARNING: " ? 255 : 0);
        }
        // Scripts see the run's output and messages only.
        program_run plain = run_program("quilcli", args, c.locale);
        if (plain.status == 0) {
            EXPECT_EQ(plain.err, c.message) << c.args[0];
        }
        std::system(("rm -rf " + dir).c_str());
    }
}
