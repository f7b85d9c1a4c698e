// quilcli's output file: made when there is something to write, refused at once when it
// cannot be made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

std::string sample(const char* name) { return std::string(QL_SOURCE_DIR) + "/samples/" + name; }

}  // namespace

TEST(QuilcliOutput, FilesAppearOnlyWhenThereIsSomethingToWrite)
{
    std::string dir = temp_folder();
    std::string csv = dir + "/out.csv";
    struct {
        std::vector<std::string> args;
        const char* before;  // the output file's content before the run; nullptr: no file
        int status;
        const char* after;  // the content after the run; nullptr: still no file
    } cases[] = {
        {{"TABLE=NOPE"}, nullptr, 255, nullptr},
        {{"TABLE=NOPE"}, "kept\n", 255, "kept\n"},
        {{"TABLE=DEPT", "HEADER=Y"}, "old\n", 0, "DEPTNO,DNAME,LOC\r\n"},
    };
    for (const auto& c : cases) {
        unlink(csv.c_str());
        if (c.before != nullptr) write_file(csv, c.before);
        std::vector<std::string> args{"FILE=" + sample("sample_classic.dmp"), "OUT_FILE=" + csv};
        args.insert(args.end(), c.args.begin(), c.args.end());
        program_run r = run_program("quilcli", args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
        struct stat st {};
        if (c.after == nullptr) {
            EXPECT_NE(stat(csv.c_str(), &st), 0) << c.args[0];
        } else {
            EXPECT_EQ(read_file(csv).substr(0, std::strlen(c.after)), c.after) << c.args[0];
        }
    }
    // A folder that cannot take the file is still refused before the dump is read.
    program_run r = run_program("quilcli", {"FILE=" + sample("sample_classic.dmp"), "OUT_FILE=" + dir + "/no/x.csv"},
                                "C");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "ERROR: cannot open the CSV file (\"" + dir + "/no/x.csv\")\n");
    std::system(("rm -rf " + dir).c_str());
}
