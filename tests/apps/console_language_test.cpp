// The console programs speak Japanese under Japanese and Shift-JIS locales, English
// elsewhere, and only ASCII under the C locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console_text.h"
#include "run_program.h"

namespace {

// Runs quilcli under a range of locales and compares what it prints with text built in the test. A
// table of cases pairs a locale and extra environment with the exact error for a dump that does
// not exist. A second test checks that the English listing and help hold no byte above 0x7F, then
// that exported rows do not change with the locale.
bool is_ascii(const std::string& s)
{
    for (char c : s) {
        // Plain char may be signed: without the cast a byte such as 0xE7 would read as -25 and
        // pass for ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

const std::string kSample = std::string(QL_SOURCE_DIR) + "/samples/sample_classic.dmp";

}  // namespace

TEST(ConsoleLanguage, MessagesFollowTheLocale)
{
    // Nothing creates this file, so each run stops at opening the dump and prints just that
    // message.
    std::string missing = temp_folder() + "/none.dmp";
    std::string ja = "ERROR: ダンプファイルオープンエラー (\"" + missing + "\")\n";
    std::string en = "ERROR: cannot open the dump file (\"" + missing + "\")\n";
    struct {
        const char* locale;
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {"ja_JP.UTF-8", {}, ja},
        {"ja_JP.SJIS", {}, utf8_to_sjis(ja)},
        {"ja_JP", {}, utf8_to_sjis(ja)},
        {"en_US.UTF-8", {}, en},
        {"de_DE.ISO-8859-1", {}, en},
        {"C", {}, en},
        {"POSIX", {}, en},
        {"", {}, en},
        // LANGUAGE comes first, as for other programs, but never under the C locale.
        {"ja_JP.UTF-8", {"LANGUAGE=en_US:ja"}, en},
        {"en_US.UTF-8", {"LANGUAGE=ja:en"}, ja},
        {"C", {"LANGUAGE=ja"}, en},
    };
    for (const auto& c : cases) {
        program_run r = run_program("quilcli", {"FILE=" + missing}, c.locale, c.env);
        EXPECT_EQ(r.status, 255) << c.locale;
        EXPECT_EQ(r.err, c.err) << c.locale << (c.env.empty() ? "" : " " + c.env[0]);
    }
}

TEST(ConsoleLanguage, ListingAndHelpInEnglishAreAscii)
{
    for (const char* locale : {"C", "en_US.UTF-8"}) {
        program_run list = run_program("quilcli", {"FILE=" + kSample, "LIST=Y"}, locale);
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_TRUE(is_ascii(list.out)) << list.out;
        EXPECT_NE(list.out.find("\nOwner=SCOTT Table=EMP Rows=5\n"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find("\nCompleted. Extractable tables=2\n"), std::string::npos) << list.out;

        program_run help = run_program("quilcli", {}, locale);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(is_ascii(help.out)) << help.out;
        EXPECT_NE(help.out.find("\nFILE                 dump file path         HEADER               header line (Y)\n"),
                  std::string::npos)
            << help.out;
    }
    // Rows are data, not console text: the CSV is the same under every locale.
    program_run ja = run_program("quilcli", {"FILE=" + kSample, "TABLE=DEPT", "OUT_CHARSET=UTF8"});
    program_run c = run_program("quilcli", {"FILE=" + kSample, "TABLE=DEPT", "OUT_CHARSET=UTF8"}, "C");
    EXPECT_EQ(c.out, ja.out);
    // Equality alone would also hold for two empty outputs; finding this Japanese text shows that
    // rows came out, in UTF-8, even under C.
    EXPECT_NE(c.out.find("経理部"), std::string::npos);
}
