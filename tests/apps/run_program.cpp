/*
 * Builds one shell command from quoted words and runs it with std::system, its output going to
 * files that are read back into the result. Each run has a folder of its own for these files,
 * removed before the result is returned.
 */
#include "run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string shell_quote(const std::string& s)
{
    std::string q = "'";
    // A quote inside the word closes the quoting, adds an escaped quote and opens it again: a'b
    // becomes 'a'\''b'.
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string temp_folder()
{
    char tmpl[] = "/tmp/qltestXXXXXX";
    // Callers remove the folder with everything in it: never hand out a shared one.
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp /tmp/qltestXXXXXX");
    return tmpl;
}

program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::string& locale, const std::vector<std::string>& env)
{
    std::string dir = temp_folder();
    std::string cmd = "env -u LANG -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE -u QLV_DEBUG LC_ALL=" + shell_quote(locale);
    // These come after LC_ALL, so an entry naming it again overrides the locale.
    for (const auto& e : env) cmd += " " + shell_quote(e);
    cmd += " " + shell_quote(std::string(QL_BINARY_DIR) + "/apps/" + program);
    for (const auto& a : args) cmd += " " + shell_quote(a);
    cmd += " >" + dir + "/out 2>" + dir + "/err </dev/null";
    program_run r;
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = read_file(dir + "/out");
    r.err = read_file(dir + "/err");
    std::system(("rm -rf " + dir).c_str());
    return r;
}
