// Outputs that cannot be written: a full device (/dev/full) and a file-size limit
// (RLIMIT_FSIZE) make every kind of output fail, at its first write, in the middle of
// the run or only at the last flush and close. The run must end with status 255 and
// the write's own message, never with 0 or "UNKNOWN ERROR".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/codes.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace {

struct limited_run {
    int status = -1;
    std::string err;
};

// quilcli in the C locale (English messages), standard output to `out_path`, with the
// size of every file it writes limited to `file_limit` bytes (0: no limit). A process
// over the limit gets EFBIG from write, as SIGXFSZ is ignored.
limited_run run_quilcli(const std::vector<std::string>& args, const std::string& out_path, rlim_t file_limit,
                        const std::string& dir)
{
    const std::string err_path = dir + "/stderr.txt";
    const std::string program = std::string(QL_BINARY_DIR) + "/apps/quilcli";
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::signal(SIGXFSZ, SIG_IGN);
        if (file_limit > 0) {
            const rlimit limit{file_limit, file_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        unsetenv("LANG");
        unsetenv("LANGUAGE");
        unsetenv("QLV_DEBUG");
        setenv("LC_ALL", "C.UTF-8", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    limited_run r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read_file(err_path);
    return r;
}

// Rows enough for more than one piece of the output's buffer, then a second table.
std::string big_description(const char* kind)
{
    std::string d = std::string("dump ") + kind + "\ntable SCOTT.BIG\ncolumn ID NUMBER(10)\ncolumn NAME VARCHAR2(40)\n";
    for (int i = 0; i < 40000; i++) d += "row " + std::to_string(i) + " | name number " + std::to_string(i) + "\n";
    return d + "table SCOTT.SMALL\ncolumn ID NUMBER(10)\nrow 1\n";
}

std::string lob_description(const char* kind)
{
    return std::string("dump ") + kind + "\ntable SCOTT.PICS\ncolumn ID NUMBER(10)\ncolumn PICTURE BLOB\nrow 1 | " +
           std::string(6000, 'A') + "\nrow 2 | 0102\n";
}

constexpr const char* CSV_FAILED = "ERROR: cannot write the CSV file\n";
constexpr const char* SQL_FAILED = "ERROR: cannot write the SQL file\n";

}  // namespace

TEST(FullDisk, EveryOutputEndsWithStatus255AndTheWriteMessage)
{
    const std::string dir = temp_folder();
    const std::string samples = std::string(QL_SOURCE_DIR) + "/samples/";
    const std::string classic = "FILE=" + samples + "sample_classic.dmp";
    const std::string pump = "FILE=" + samples + "sample_datapump.dmp";
    std::string error;
    for (const char* kind : {"classic", "datapump"}) {
        ASSERT_EQ(fixture_write_dump(dir + "/big_" + kind + ".dmp", big_description(kind), &error), RTN_OK) << error;
        ASSERT_EQ(fixture_write_dump(dir + "/lob_" + kind + ".dmp", lob_description(kind), &error), RTN_OK) << error;
    }
    const std::string out_folder = dir + "/out";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* stdout_path;  // standard output: the full device, or nothing
        rlim_t file_limit;
        std::string expected;
    } cases[] = {
        // Small outputs fail only when the last piece is written and the file closed.
        {"classic CSV file", {classic, "OUT_FILE=/dev/full"}, "/dev/null", 0, CSV_FAILED},
        {"classic TSV on standard output", {classic, "OUT_FORMAT=TSV"}, "/dev/full", 0, CSV_FAILED},
        {"classic SQL file", {classic, "OUT_FORMAT=ORACLE", "OUT_FILE=/dev/full"}, "/dev/null", 0, SQL_FAILED},
        {"Data Pump CSV file", {pump, "OUT_FILE=/dev/full"}, "/dev/null", 0, CSV_FAILED},
        {"Data Pump SQL on standard output", {pump, "OUT_FORMAT=MYSQL"}, "/dev/full", 0, SQL_FAILED},
        {"a listing on standard output", {classic, "LIST=Y"}, "/dev/full", 0,
         "ERROR: cannot write to standard output\n"},
        // Large outputs fail in the middle of a table.
        {"classic CSV over the size limit", {"FILE=" + dir + "/big_classic.dmp", "OUT_FILE=" + dir + "/big.csv"},
         "/dev/null", 100000, CSV_FAILED},
        {"Data Pump SQL over the size limit",
         {"FILE=" + dir + "/big_datapump.dmp", "OUT_FORMAT=POSTGRESQL", "OUT_FILE=" + dir + "/big.sql"}, "/dev/null",
         100000, SQL_FAILED},
        // On one thread, rows go into the output as the reader cuts them.
        {"classic CSV over the size limit, one thread",
         {"FILE=" + dir + "/big_classic.dmp", "THREADS=1", "OUT_FILE=" + dir + "/big.csv"}, "/dev/null", 100000,
         CSV_FAILED},
        {"Data Pump CSV over the size limit, one thread",
         {"FILE=" + dir + "/big_datapump.dmp", "THREADS=1", "OUT_FILE=" + dir + "/big.csv"}, "/dev/null", 100000,
         CSV_FAILED},
        // One file per table: the failing file is closed while later tables are still to come.
        {"classic table files", {"FILE=" + dir + "/big_classic.dmp", "ALL=Y", "OUT_FILE=" + out_folder},
         "/dev/null", 100000, CSV_FAILED},
        {"Data Pump table files", {"FILE=" + dir + "/big_datapump.dmp", "ALL=Y", "OUT_FILE=" + out_folder},
         "/dev/null", 100000, CSV_FAILED},
        {"a classic LOB file",
         {"FILE=" + dir + "/lob_classic.dmp", "LOB_COLUMN_NAME=PICTURE", "LOB_FILE_DIRECTORY=" + out_folder},
         "/dev/null", 1000, "ERROR: cannot write the LOB file (" + out_folder + "/1.lob).\n"},
        {"a Data Pump LOB file",
         {"FILE=" + dir + "/lob_datapump.dmp", "LOB_COLUMN_NAME=PICTURE", "LOB_FILE_DIRECTORY=" + out_folder},
         "/dev/null", 1000, "ERROR: cannot write the LOB file (" + out_folder + "/1.lob).\n"},
    };
    for (const auto& c : cases) {
        std::system(("rm -rf " + out_folder + " && mkdir " + out_folder).c_str());
        const limited_run r = run_quilcli(c.args, c.stdout_path, c.file_limit, dir);
        EXPECT_EQ(r.status, 255) << c.what;
        EXPECT_EQ(r.err, c.expected) << c.what;
    }
    std::system(("rm -rf " + dir).c_str());
}
