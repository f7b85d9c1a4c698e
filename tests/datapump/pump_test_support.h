// Running the Data Pump driver from tests: options as the keywords would set them, a
// catalogue, temporary folders, and the corpus manifest.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/records.h"
#include "tests/support/files.h"

struct pump_run {
    option opt{};
    catalogue cat{};
    pump_run();
    ~pump_run();
    pump_run(const pump_run&) = delete;
    pump_run& operator=(const pump_run&) = delete;

    void dump_file(const std::string& path);
    void out_file(const std::string& path);
    void select_table(const std::string& owner, const std::string& name);
    void select_partition(const std::string& table, int number);
    void list() { opt.out_mode = OUT_MODE_LIST; }
    void all(const std::string& folder);
    void lob_column(const std::string& name, const std::string& folder);
    // Runs datapump_convert with the delimited text writer unless a writer was set;
    // the message (UTF-8) goes to `message`.
    int run();
    std::string message;
};

struct pump_temp_folder {
    std::filesystem::path path;
    pump_temp_folder();
    ~pump_temp_folder();
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::vector<std::string> pump_lines(const std::string& text);
bool pump_valid_utf8(const std::string& text);
// Records of delimited text: line ends inside quoted values do not end a record.
size_t pump_csv_records(const std::string& text);

struct corpus_pump_dump {
    std::string file;  // full path
    std::string kind;
    std::map<std::string, long long> log_rows;  // OWNER.TABLE -> rows, from the manifest
    std::string job;                            // OWNER.NAME of the job's master table
    std::set<std::string> tables;               // OWNER.NAME of every table
    std::set<int> type_nums;                    // TYPE_NUM values seen
};

std::vector<corpus_pump_dump> corpus_pump_dumps(const std::string& kind);
