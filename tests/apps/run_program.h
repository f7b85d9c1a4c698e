// Runs one of the built programs the way a user does and captures what it says.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"

struct program_run {
    int status = -1;  // exit status as the shell sees it (255 for -1)
    std::string out;
    std::string err;
};

// Runs QL_BINARY_DIR/<program> with the arguments (each passed as one word) under the given
// locale (LC_ALL) and extra environment assignments ("NAME=value").
program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::string& locale = "ja_JP.UTF-8", const std::vector<std::string>& env = {});

// A fresh temporary folder for one test.
std::string temp_folder();

