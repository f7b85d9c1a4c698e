// The run file: a shell script that runs quilmask with random rules on every maskable column
// of one table, for testing a masking set-up on a dump named after a stamp.
#pragma once

#include <string>

#include "core/records.h"
#include "mask/mask_random.h"

constexpr const char* MASK_RUN_FILE = "5_run_qlm.sh";
constexpr const char* MASK_STAMP_FILE = "timestamp.txt";

// The first line of folder/timestamp.txt (at most 999 bytes, its CR and LF removed).
// RTN_OK, or RTN_OPEN with the message in *message.
int mask_read_stamp(const std::string& folder, std::string* stamp, std::string* message);

// The script's text for the table (names in Shift-JIS), in UTF-8 or else Shift-JIS. Every
// name and the stamp are quoted twice: for the shell, and for quilmask's own reading of its
// arguments. A column whose name a rule cannot carry is left out and named in *warnings.
// RTN_OK, or RTN_INVALID when the stamp cannot be quoted (it holds both kinds of quote).
int mask_run_file_text(const table& tbl, const std::string& stamp, mask_random* rng, bool utf8,
                       std::string* text, std::string* warnings, std::string* message);

// Reads the stamp and writes folder/5_run_qlm.sh (mode 0755) for the table, in the console's
// encoding. RTN_OK, or a failure code with the message in *message; warnings in *warnings.
int mask_write_run_file(const table& tbl, const std::string& folder, mask_random* rng,
                        std::string* warnings, std::string* message);
