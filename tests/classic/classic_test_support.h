// Running the classic driver from tests: options as the keywords would set them, a
// catalogue, a temporary folder, and reading back what was written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/records.h"
#include "tests/support/files.h"

struct classic_run {
    option opt{};
    catalogue cat{};
    classic_run();
    ~classic_run();
    classic_run(const classic_run&) = delete;
    classic_run& operator=(const classic_run&) = delete;

    void set_text(char* field, size_t size, const std::string& text);
    void dump_file(const std::string& path) { set_text(opt.dump_file, sizeof opt.dump_file, path); }
    void out_file(const std::string& path) { set_text(opt.out_file, sizeof opt.out_file, path); }
    void select_table(const std::string& owner, const std::string& name);
    void select_partitions(const std::string& table, const std::vector<std::string>& names);
    void list() { opt.out_mode = OUT_MODE_LIST; }
    void all(const std::string& folder);
    void lob_column(const std::string& name, const std::string& folder);
    // Runs classic_convert; the message (UTF-8) goes to `message`.
    int run();
    std::string message;
};

// A folder of its own under the system's temporary folder, removed at the end.
struct temp_folder {
    std::filesystem::path path;
    temp_folder();
    ~temp_folder();
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Writes the dump of a fixture description into the folder as "test.dmp"; returns its path.
std::string build_dump(const temp_folder& folder, const std::string& description);

// Writes the dump's bytes into the folder as "d.dmp" and converts every table into the
// folder (ALL=Y); returns the run's code. What the run says on standard error (UTF-8)
// goes to `said` when given.
int convert_all(classic_run& r, const temp_folder& folder, const std::string& bytes, std::string* said = nullptr);

// Writes the dump's bytes into the folder as "d.dmp" and lists it; returns the run's
// code, with the listing (UTF-8) in `listing`.
int list_dump(classic_run& r, const temp_folder& folder, const std::string& bytes, std::string* listing);

// Converts the dump into "out.csv" of the folder, expecting success; returns the text.
std::string convert_to_file(classic_run& r, const temp_folder& folder, const std::string& dump);


// Lines of a text without their CR LF or LF ends.
std::vector<std::string> split_lines(const std::string& text);

// Lines joined by "|", for comparing a whole output in one line.
std::string joined_lines(const std::string& text);

// Fields of one delimited text line, quotes removed and doubled quotes undone.
std::vector<std::string> split_fields(const std::string& line, char delimiter = ',');

// Text that the program wrote to the console, as UTF-8.
std::string console_to_utf8(const std::string& text);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(const std::string& text);
