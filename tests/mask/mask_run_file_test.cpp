/*
 * Checks the shell script that mask_write_run_file writes for a table, by running it for real. A
 * fake quilmask placed first on PATH records its arguments or just returns an exit code, and the
 * recorded arguments go back through mask_parse_arguments to show which rules they mean. Each test
 * works in its own temporary folder, which must hold timestamp.txt before a script can be written.
 * Each also sets LC_ALL first, because the script's encoding follows it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "mask/mask_arguments.h"
#include "mask/mask_run_file.h"
#include "run_program.h"

namespace {

// Names are stored in Shift-JIS, which is why the tests convert them back with sjis_to_utf8 before
// comparing.
void add_column(table* t, const char* utf8_name, int type)
{
    column& c = *table_next_column(t);
    ++t->column_ct;
    c.type = type;
    std::string name = utf8_to_sjis(utf8_name);
    std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
}

// A table whose names would run commands if the script did not quote them.
std::unique_ptr<table> hostile_table()
{
    // Of these ten columns seven end up with a rule. PKEY and RAWCOL get none, and C@D is dropped
    // with a warning.
    auto t = std::make_unique<table>();
    std::snprintf(t->name, sizeof t->name, "%s", "X;rm -rf ~");
    add_column(t.get(), "PKEY", COL_NUMBER);
    add_column(t.get(), "NAME", COL_VARCHAR);
    add_column(t.get(), "氏名", COL_NCHAR);
    add_column(t.get(), "yymm_born", COL_NUMBER);
    add_column(t.get(), "it's", COL_DATE);
    add_column(t.get(), "A  \"B\"", COL_CLOB);
    add_column(t.get(), "C@D", COL_VARCHAR);
    add_column(t.get(), "RAWCOL", COL_RAW);
    add_column(t.get(), "$(touch pwned)", COL_VARCHAR);
    add_column(t.get(), "`touch pwned2`", COL_BLOB);
    return t;
}

// Every part must end in NUL, the last one too, because the next search starts one past the NUL
// just found. Empty arguments are kept: "a", NUL, NUL gives "a" and an empty string.
std::vector<std::string> split_nul(const std::string& s)
{
    std::vector<std::string> parts;
    for (size_t start = 0; start < s.size();) {
        size_t end = s.find('\0', start);
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

TEST(MaskRunFile, NamesFromTheDumpReachQuilmaskAsNamesOnly)
{
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    std::string dir = temp_folder();
    const std::string stamp = "2024 $(touch pwned3) it's";
    // Only the first line counts, without its carriage return, as the file names checked further
    // down show.
    write_file(dir + "/timestamp.txt", stamp + "\r\nsecond line\n");
    auto t = hostile_table();
    mask_random rng;
    mask_random_seed(&rng, 42);
    std::string warnings;
    std::string message;
    ASSERT_EQ(mask_write_run_file(*t, dir, &rng, &warnings, &message), RTN_OK) << message;
    EXPECT_EQ(sjis_to_utf8(warnings), "WARNING: カラム(X;rm -rf ~.C@D)の名前はマスクルールに書けないため除きました。\n");

    std::string script = dir + "/5_run_qlm.sh";
    struct stat st;
    ASSERT_EQ(stat(script.c_str(), &st), 0);
    // The whole mode is compared, so the script must be executable and also not writable by group
    // or others.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::string text = read_file(script);
    EXPECT_EQ(text.rfind("#!/bin/sh\nset -u\n", 0), 0u);

    // Run it with a quilmask that records its arguments and fails: the script reports the failure.
    write_file(dir + "/quilmask", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > args\nexit 3\n");
    chmod((dir + "/quilmask").c_str(), 0755);
    // The folder goes in front of PATH so that the script finds the fake program. Changing into it
    // first makes args, said and any file created by an unquoted name land where the checks look.
    std::string cmd = "cd '" + dir + "' && PATH='" + dir + "':\"$PATH\" ./5_run_qlm.sh > said 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 3);
    EXPECT_EQ(read_file(dir + "/said"), "ERROR:★★★quilmask異常終了★★★\n");
    // These files would exist only if the shell had run a command hidden in a column name or in
    // the stamp.
    for (const char* f : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_NE(access((dir + "/" + f).c_str(), F_OK), 0) << f;
    }

    // quilmask's own parser reads back exactly the rules meant.
    std::vector<std::string> args = split_nul(read_file(dir + "/args"));
    // They reach it as the entry hands them over: as given.
    std::vector<const char*> argv{"quilmask"};
    // argv only borrows these strings, so args must stay alive and unchanged until parsing is
    // done.
    for (const auto& a : args) argv.push_back(a.c_str());
    option opt{};
    mask_option_setup(&opt);
    mask_settings ms;
    mask_settings_init(&ms);
    ASSERT_EQ(mask_parse_arguments(&opt, &ms, static_cast<int>(argv.size()), argv.data(), stderr), RTN_OK);
    EXPECT_EQ(std::string(opt.dump_file), "../RANDOM_TABLE_" + stamp + ".DMP");
    EXPECT_EQ(std::string(opt.out_file), "../mask_RANDOM_TABLE_" + stamp + ".DMP");
    option_teardown(&opt);

    // Rules are expected in column order. The method is drawn at random, so each entry lists the
    // set it may come from rather than one value; a CLOB or BLOB column allows only MASK_FILL.
    struct {
        const char* column;
        std::vector<int> methods;
        int form;
    } expected[] = {
        {"NAME", {MASK_FIRST, MASK_STEP, MASK_RANDOM, MASK_FILL}, FORM_NONE},
        {"氏名", {MASK_FIRST, MASK_STEP, MASK_FILL}, FORM_NONE},
        {"yymm_born", {MASK_RANDOM, MASK_FILL}, FORM_YYMM},
        {"it's", {MASK_RANDOM, MASK_FILL}, FORM_NONE},
        {"A  \"B\"", {MASK_FILL}, FORM_NONE},
        {"$(touch pwned)", {MASK_FIRST, MASK_STEP, MASK_RANDOM, MASK_FILL}, FORM_NONE},
        {"`touch pwned2`", {MASK_FILL}, FORM_NONE},
    };
    // This must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(ms.rules.size(), std::size(expected));
    for (size_t i = 0; i < ms.rules.size(); ++i) {
        const mask_rule& r = ms.rules[i];
        EXPECT_STREQ(r.table, "X;rm -rf ~");
        EXPECT_EQ(sjis_to_utf8(r.column), expected[i].column);
        EXPECT_NE(std::find(expected[i].methods.begin(), expected[i].methods.end(), r.method), expected[i].methods.end())
            << r.column;
        EXPECT_EQ(r.date_form, expected[i].form) << r.column;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MaskRunFile, RunsThatSucceedAndStampsThatCannotBeWritten)
{
    setenv("LC_ALL", "ja_JP.SJIS", 1);  // a Shift-JIS console: the script is written in Shift-JIS
    std::string dir = temp_folder();
    auto t = hostile_table();
    mask_random rng;
    mask_random_seed(&rng, 1);
    std::string warnings;
    std::string message;
    // The new folder has no timestamp.txt yet, so the call fails and must not leave a script
    // behind.
    EXPECT_EQ(mask_write_run_file(*t, dir, &rng, &warnings, &message), RTN_OPEN);
    EXPECT_EQ(sjis_to_utf8(message), "ERROR: (timestamp.txt) オープンエラー");
    EXPECT_NE(access((dir + "/5_run_qlm.sh").c_str(), F_OK), 0);

    // This stamp holds both kinds of quote and is refused, while the other test's stamp with only
    // a single quote is accepted.
    write_file(dir + "/timestamp.txt", "a'b\"c\n");
    EXPECT_EQ(mask_write_run_file(*t, dir, &rng, &warnings, &message), RTN_INVALID);

    write_file(dir + "/timestamp.txt", "20240101\n");
    ASSERT_EQ(mask_write_run_file(*t, dir, &rng, &warnings, &message), RTN_OK);
    write_file(dir + "/quilmask", "#!/bin/sh\nexit 0\n");
    chmod((dir + "/quilmask").c_str(), 0755);
    std::string cmd = "cd '" + dir + "' && PATH='" + dir + "':\"$PATH\" ./5_run_qlm.sh > said 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    // The output is compared as Shift-JIS bytes, since the script's own text was written in that
    // encoding.
    EXPECT_EQ(read_file(dir + "/said"), utf8_to_sjis("quilmask正常終了\n"));
    std::system(("rm -rf '" + dir + "'").c_str());
}
