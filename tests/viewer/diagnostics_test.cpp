// The viewer's trace lines and step debugger.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "apps/run_driver.h"
#include "core/identify.h"
#include "core/step_debugger.h"
#include "core/trace_lines.h"
#include "tests/apps/run_program.h"
#include "tools/fixture/fixture_file.h"

namespace {

std::string prompt(const std::string& typed, break_action* action)
{
    // The stream reads straight from typed, which therefore has to outlive it. Mode "r" does not
    // write, so the const_cast changes nothing.
    FILE* in = fmemopen(const_cast<char*>(typed.data()), typed.size(), "r");
    char* said = nullptr;
    size_t length = 0;
    FILE* err = open_memstream(&said, &length);
    *action = step_prompt(in, err, "e2c_parse_expdp_data", 2644);
    std::fclose(in);
    // open_memstream sets said and length reliably on a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, who frees it.
    std::fclose(err);
    std::string text(said, length);
    std::free(said);
    return text;
}

const char* const kDump = "table SCOTT.T\ncolumn ID NUMBER\ncolumn NOTE VARCHAR2(10)\nrow 1 | NULL\nrow 2 | x\n";

}  // namespace

TEST(StepDebugger, PromptAnswers)
{
    const std::string where = "[..\\src\\e2c_pmpdmp e2c_parse_expdp_data():2644]\n";
    break_action action;
    // Three typed lines give three prompts: "x" just brings the prompt back, "l" prints the
    // location first, and "s" ends the loop.
    EXPECT_EQ(prompt("x\nl\ns\n", &action),
              where + "DBG-> DBG-> ..\\src\\e2c_pmpdmp e2c_parse_expdp_data(): 2644\nDBG-> ");
    EXPECT_EQ(action, BREAK_CONTINUE);
    EXPECT_EQ(prompt("h\nr\n", &action),
              where +
                  "DBG-> s: step execution (goto next break point)\nl: show current location\nr: return function\n"
                  "g: go (reset break point)\nq: quit\nh: show help message\nDBG-> ");
    EXPECT_EQ(action, BREAK_RETURN);
    prompt("", &action);  // no one to answer: go on
    EXPECT_EQ(action, BREAK_CONTINUE);
}

TEST(StepDebugger, NeverWaitsWithoutDiagnosticsOrTerminal)
{
    option opt{};
    opt.is_debug = 1;
    step_debugger_enable(true);
    // Standard input of a test is no terminal: the break point passes.
    EXPECT_EQ(e2c_break_point(&opt, "e2c_parse_expdp_data", 2806), BREAK_CONTINUE);
    // The switch outlasts the test, so it is turned off again for those that follow in the same
    // process.
    step_debugger_enable(false);
}

TEST(TraceLines, OnlyInTheViewerWithDiagnosticsOn)
{
    std::string dir = temp_folder();
    std::string dump = dir + "/t.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(dump, kDump, &error), 0) << error;
    // One full run in this process, returning what was traced. The checks inside are EXPECT
    // because ASSERT returns without a value, which a lambda returning a string cannot do.
    auto run = [&](int debug) {
        option opt;
        option_setup(&opt);
        auto cat = std::make_unique<catalogue>();
        catalogue_setup(cat.get());
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", dump.c_str());
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s/out.csv", dir.c_str());
        opt.is_debug = debug;
        FILE* trace = std::tmpfile();
        trace_enable(trace);
        EXPECT_EQ(identify(&opt), RTN_OK);
        EXPECT_EQ(run_driver(&opt, cat.get()), RTN_OK);
        // Tracing is detached before the file is closed, so nothing can write to a closed stream.
        trace_enable(nullptr);
        std::rewind(trace);
        std::string lines;
        for (int c; (c = std::fgetc(trace)) != EOF;) lines.push_back(static_cast<char>(c));
        std::fclose(trace);
        catalogue_teardown(cat.get());
        option_teardown(&opt);
        return lines;
    };
    // One line for the whole dump, although it has two columns and two rows.
    EXPECT_EQ(run(1), "record->column_ct++ PASS1\n");
    EXPECT_EQ(run(0), "");
    // The console converter never traces, whatever its diagnostics.
    program_run r = run_program("quilcli", {"FILE=" + dump, "DEBUG=y"});
    // The NULL note of row 1 comes out as nothing at all, without quotes.
    EXPECT_EQ(r.out, "ID,NOTE\n\"1\",\n\"2\",\"x\"\n");
    std::filesystem::remove_all(dir);
}
