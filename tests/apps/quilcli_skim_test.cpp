// Rows taken by their length words: tables of several megabytes, so that rows cross the
// reader's buffer (and go the byte-by-byte way there) between runs of skimmed rows, with
// NULLs, long values (two-byte lengths in Data Pump) and rows that leave their last
// columns out. Every line is checked against the rows the dump was written from, on one
// thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/codes.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int ROWS = 16000;

// Row i's NAME (empty for NULL) and NOTE (empty for NULL).
std::string name_of(int i)
{
    return i % 13 == 0 ? "" : "r" + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 330), 'x');
}
std::string note_of(int i) { return i % 4 == 0 ? "" : "n" + std::to_string(i % 1000); }

// `short_rows`: rows whose NOTE is NULL leave it out instead of storing a NULL.
std::string description(const std::string& head, bool short_rows)
{
    std::string d = head + "user SCOTT\ntable SCOTT.WIDE\ncolumn ID NUMBER(10)\ncolumn NAME VARCHAR2(400)\n";
    d += "column NOTE VARCHAR2(20)\n";
    for (int i = 1; i <= ROWS; ++i) {
        const std::string name = name_of(i);
        const std::string note = note_of(i);
        d += "row " + std::to_string(i) + " | " + (name.empty() ? "NULL" : name);
        if (!note.empty() || !short_rows) d += " | " + (note.empty() ? "NULL" : note);
        d += "\n";
    }
    return d + "table SCOTT.AFTER\ncolumn K NUMBER\nrow 7\n";
}

std::string expected_csv()
{
    std::string csv;
    auto quoted = [](const std::string& s) { return s.empty() ? s : "\"" + s + "\""; };
    for (int i = 1; i <= ROWS; ++i) {
        csv += "\"" + std::to_string(i) + "\"," + quoted(name_of(i)) + "," + quoted(note_of(i)) + "\r\n";
    }
    return csv;
}

struct skim_case {
    const char* name;
    const char* head;
    bool short_rows;
};

class SkimmedRows : public testing::TestWithParam<skim_case> {};

TEST_P(SkimmedRows, EveryRowAsWritten)
{
    const skim_case& c = GetParam();
    const std::string work = temp_folder();
    const std::string dump = work + "/wide.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(dump, description(c.head, c.short_rows), &error), RTN_OK) << error;
    ASSERT_GT(fs::file_size(dump), 2u << 20) << "the rows must cross the reader's buffer";
    const std::string expected = expected_csv();
    for (const char* threads : {"1", "4"}) {
        const std::string out = work + "/wide" + threads + ".csv";
        program_run run = run_program(
            "quilcli", {"FILE=" + dump, "TABLE=WIDE", "HEADER=N", "OUT_FILE=" + out, std::string("THREADS=") + threads});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string csv = read_file(out);
        EXPECT_TRUE(csv == expected) << "THREADS=" << threads << ": first difference at byte "
                                     << std::mismatch(csv.begin(), csv.end(), expected.begin(), expected.end()).first -
                                            csv.begin();
    }
    // The table behind is found where the skimmed rows end.
    program_run after = run_program("quilcli", {"FILE=" + dump, "TABLE=AFTER", "HEADER=N"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "\"7\"\n");
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, SkimmedRows,
    testing::Values(skim_case{"Classic", "charset AL32UTF8\n", false},
                    skim_case{"ClassicDirectPath", "charset AL32UTF8\ndirect yes\n", false},
                    skim_case{"Datapump", "dump datapump\ncharset AL32UTF8\nnchar_charset AL16UTF16\n", false},
                    skim_case{"DatapumpShortRows", "dump datapump\ncharset AL32UTF8\nnchar_charset AL16UTF16\n", true}),
    [](const testing::TestParamInfo<skim_case>& i) { return std::string(i.param.name); });

}  // namespace
