// quilcli on a dump of each family of character sets: the text and the names come out
// whole in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codes.h"
#include "run_program.h"
#include "tests/values/charset_families.h"
#include "tools/fixture/fixture_file.h"

namespace {

std::string csv_field(const char* text)
{
    std::string quoted = "\"";
    for (const char* p = text; *p != '\0'; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    return quoted + "\"";
}

}  // namespace

TEST(QuilcliCharsets, EveryFamilyComesOutWholeInUtf8)
{
    std::string dir = temp_folder();
    for (const charset_family& f : CHARSET_FAMILIES) {
        for (const char* flavour : {"classic", "datapump"}) {
            SCOPED_TRACE(std::string(f.oracle_name) + " " + flavour);
            std::string path = dir + "/" + f.label + "_" + flavour + ".dmp";
            std::string error;
            ASSERT_EQ(fixture_write_dump(path, family_description(f, flavour), &error), RTN_OK) << error;
            program_run csv = run_program("quilcli", {"FILE=" + path, "TABLE=SCOTT.T", "OUT_CHARSET=UTF8"});
            EXPECT_EQ(csv.status, 0) << csv.err;
            EXPECT_EQ(csv.err, "");
            EXPECT_EQ(csv.out, std::string("ID,") + f.name + "\n\"1\"," + csv_field(f.text) + "\n");
            program_run list = run_program("quilcli", {"FILE=" + path, "LIST=Y"}, "C.UTF-8");
            EXPECT_EQ(list.status, 0) << list.err;
            EXPECT_NE(list.out.find(f.name), std::string::npos) << list.out;
        }
    }
}

// Text that loses characters on its way into the output is told once at the run's end,
// with how many values (or names) lost some; the run still succeeds.
TEST(QuilcliCharsets, LostCharactersAreToldOnceAtTheEnd)
{
    std::string dir = temp_folder();
    const std::string lacking = "WARNING: 出力文字コードにない文字を含む値または名前が2件あり、\"?\"で出力しました。"
                                "OUT_CHARSET=UTF8を指定するとすべての文字を出力できます。\n";
    const struct {
        const char* label;
        std::string description;
        std::vector<std::string> options;
        const char* locale;
        std::string err;
    } cases[] = {
        // The name and the text of the Western sample lack in code page 932.
        {"shift-jis", family_description(CHARSET_FAMILIES[0], "datapump"), {}, "ja_JP.UTF-8", lacking},
        {"english", family_description(CHARSET_FAMILIES[0], "classic"), {}, "C",
         "WARNING: 2 values or names held characters the output character set lacks; they were written as \"?\". "
         "OUT_CHARSET=UTF8 writes every character.\n"},
        {"utf-8", family_description(CHARSET_FAMILIES[0], "classic"), {"OUT_CHARSET=UTF8"}, "ja_JP.UTF-8", ""},
        // A GBK lead byte with no second byte, and one with a second byte GBK leaves out.
        {"undecodable", "dump classic\ncharset ZHS16GBK\ntable SCOTT.T\ncolumn ID NUMBER\ncolumn V VARCHAR2(9)\n"
                        "row 1 | hex:41FF\nrow 2 | hex:4281\nrow 3 | hex:43\n",
         {"OUT_CHARSET=UTF8"}, "ja_JP.UTF-8",
         "WARNING: ダンプの文字コードで読めないバイトを含む値または名前が2件あり、置換文字で出力しました。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = dir + "/" + c.label + ".dmp";
        std::string error;
        ASSERT_EQ(fixture_write_dump(path, c.description, &error), RTN_OK) << error;
        std::vector<std::string> args{"FILE=" + path, "TABLE=SCOTT.T"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        program_run run = run_program("quilcli", args, c.locale);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
    }
}
