// The boks command as a user meets it: its help, and property files in the locale's
// character set.
#include "book_fixture.h"

#include "core/codes.h"
#include "core/console_text.h"

#include <iconv.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string tool() { return std::string(QL_BINARY_DIR) + "/tools/boks/boks"; }

// Runs a shell command; its standard output and exit status.
std::string run(const std::string& cmd, int* status)
{
    // Only standard output is collected; a caller that wants the error output as well adds 2>&1 to
    // the command.
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // pclose gives a wait status, not an exit code, so it is unpacked below. A popen that failed
    // leaves -1, which does not count as a normal exit, and the caller sees -1, as it does for a
    // command killed by a signal.
    int rc = p != nullptr ? pclose(p) : -1;
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string to_euc(const std::string& utf8)
{
    // iconv_open takes the target character set first and the source second.
    iconv_t cd = iconv_open("EUC-JP", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t left = utf8.size();
    char* dst = out.data();
    size_t room = out.size();
    iconv(cd, &in, &left, &dst, &room);
    iconv_close(cd);
    // iconv has lowered room to the bytes left unused. The 23 UTF-8 bytes of A1="売上" B1="合計" get
    // 46 bytes of space and need 19, so 27 remain and the text is cut to 19.
    out.resize(out.size() - room);
    return out;
}

}  // namespace

TEST(BoksCommand, HelpPrintsThePropertyLanguage)
{
    for (const char* flag : {"--help", "-h"}) {
        int status = -1;
        // LC_ALL overrides LANG and the other LC_ variables, so the result does not depend on the
        // locale of whoever runs the tests.
        std::string out = run("env -u LANGUAGE LC_ALL=ja_JP.UTF-8 " + tool() + " " + flag, &status);
        EXPECT_EQ(status, 0) << flag;
        EXPECT_EQ(out.rfind("usage: boks BOOK=", 0), 0u) << out;
        for (const char* part : {"BOKS Workbook Library: Release", "■色", "■フォント", "■罫線", "■ブック", "■変数"}) {
            EXPECT_NE(out.find(part), std::string::npos) << flag << " " << part;
        }
    }
}

TEST(BoksCommand, ReadsTheFileInTheLocalesCharacterSet)
{
    std::string folder = test_folder("boks_locale");
    const std::string text = "A1=\"売上\" B1=\"合計\"";
    struct {
        const char* locale;
        int charset;
    } cases[] = {{"ja_JP.UTF-8", CS_UTF8}, {"en_US.UTF-8", CS_UTF8}, {"ja_JP.SJIS", CS_SJIS}, {"ja_JP.eucJP", CS_EUC}};
    // Two UTF-8 locales of different languages show that the character set decides how the file is
    // read, not the language.
    for (const auto& c : cases) {
        std::string bytes = text;
        if (c.charset == CS_SJIS) bytes = utf8_to_sjis(text);
        if (c.charset == CS_EUC) bytes = to_euc(text);
        std::string items = folder + "/items_" + c.locale + ".txt";
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the command reads it.
        std::ofstream(items, std::ios::binary) << bytes << "\n";
        std::string book = folder + "/" + c.locale + ".xlsx";
        int status = -1;
        run("env -u LANGUAGE LC_ALL=" + std::string(c.locale) + " " + tool() + " BOOK=" + book + " FILE=" + items +
                " 2>&1",
            &status);
        EXPECT_EQ(status, 0) << c.locale;
        // The book holds UTF-8 whatever the locale was, so one pair of literals serves for the
        // four cases; bytes read in the wrong character set would not match them.
        std::string strings = zip_entry(book, "xl/sharedStrings.xml");
        EXPECT_NE(strings.find("売上"), std::string::npos) << c.locale << ": " << strings;
        EXPECT_NE(strings.find("合計"), std::string::npos) << c.locale;
    }
}
