/*
 * Runs the quilmask program as a user would and compares its exit status and its output byte for
 * byte, in Japanese and English locales. Small dumps written by the fixture tool serve as inputs;
 * the runs on them are meant to be refused, so the tests look at messages and at files left
 * untouched, not at masked data. The last test calls mask_output_path and mask_apply_environment
 * directly in this process, where paths are held in Shift-JIS and the environment is shared with
 * the other tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "mask/mask_arguments.h"
#include "mask/mask_prepare.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace {

// A small dump of the given flavour (classic, datapump or compressed) at `path`.
std::string flavoured_dump(const std::string& path, const std::string& flavour)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
    // functions. A failed write is reported, but the path is still returned and the test goes on.
    std::string error;
    EXPECT_EQ(fixture_write_dump(path, "dump " + flavour + "\ntable HR.T\ncolumn NAME VARCHAR2(10)\nrow a\n", &error), 0)
        << error;
    return path;
}

// The same text is converted for the Shift-JIS run, so it may use only characters that set can
// hold. The four-byte mask character has no form there and appears as its code point, U+1F784.
const char* const kHelpUtf8 =
    "Quillon Mask: Release 4.8.0.0\n\n"
    "キーワード     摘要(デフォルト)        キーワード  摘要(デフォルト)\n"
    "------------------------------------------------------------------------------\n"
    "FILE           入力ダンプファイルパス  OUT_FILE       出力ダンプファイルパス\n"
    "LIST           テーブル定義参照(N)\n"
    "MASK_CHAR      SingleByteマスク文字(*) MASK_MB_CHAR   MultiByteマスク文字(● )\n"
    "MASK_BLOB_BYTE BLOBマスクバイト(0xff)  MASK_DATE      FILL日付(YYYYMMDD)\n"
    "OBJECT         マスク対象カラム名([テーブル:]カラム[@マスク型])\n"
    "\n"
    "マスク型\n"
    "------------------------------------------------------------------------------\n"
    "FILL           全桁マスク文字埋め(数値は9)\n"
    "FIRST          先頭文字のみマスク(CHAR,VARCHARのみ)\n"
    "STEP           1文字おきマスク文字埋め(CHAR,VARCHARのみ)\n"
    "RANDOM         ランダム(BLOB,CLOBはFILLと同じ)\n"
    "\n"
    "固定のマスク文字\n"
    "------------------------------------------------------------------------------\n"
    "UTF-8の2バイト文字                  ×(U+00D7)\n"
    "UTF-8の4バイト文字、サロゲートペア  U+1F784\n"
    "UTF-8の半角カナ                     ･(U+FF65)\n"
    "\n";

}  // namespace

TEST(Quilmask, HelpWithoutArgumentsFailsAndWithHelpSucceeds)
{
    // Without arguments the help is the answer to a wrong call: it still goes to standard output
    // and standard error stays empty, but the status tells scripts that nothing was done.
    program_run bare = run_program("quilmask", {}, "ja_JP.UTF-8");
    EXPECT_EQ(bare.status, 255);
    EXPECT_EQ(bare.out, kHelpUtf8);
    EXPECT_EQ(bare.err, "");

    // The key is accepted in lower case, and asking for help counts as success.
    program_run help = run_program("quilmask", {"help=1"}, "ja_JP.SJIS");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, utf8_to_sjis(kHelpUtf8));
}

TEST(Quilmask, PathsArriveAsTheBytesGiven)
{
    // Blanks, Korean and an emoji: none of it fits Shift-JIS, all of it is a file name.
    std::string dir = temp_folder() + "/with space";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::string classic = flavoured_dump(dir + "/한국 😀.dmp", "classic");
    struct {
        std::vector<std::string> args;
        const char* locale;
        std::string err;
    } cases[] = {
        {{"FILE=" + classic, "OUT_FILE=" + dir + "/출력.dmp"}, "ja_JP.UTF-8",
         "ERROR: Data Pumpのダンプファイルではないためマスクできません。(" + classic + ")\n"},
        {{"FILE=", classic, "OUT_FILE=" + dir + "/출력.dmp"}, "C.UTF-8",
         "ERROR: not a Data Pump dump file; it cannot be masked. (" + classic + ")\n"},
        {{"FILE=" + dir + "/없는.dmp"}, "ja_JP.UTF-8", "ERROR: ダンプファイルオープンエラー (\"" + dir + "/없는.dmp\")\n"},
    };
    // The locale picks the language of the message, while the path in it must come back as the
    // bytes given. In the second row FILE= has its path as the next argument, as when a shell
    // completes a file name after a blank; the message naming that path shows that the two were
    // joined.
    for (const auto& c : cases) {
        program_run r = run_program("quilmask", c.args, c.locale);
        EXPECT_EQ(r.status, 255) << c.args[0];
        EXPECT_EQ(r.err, c.err);
    }
    std::system(("rm -rf '" + dir + "/..'").c_str());
}

TEST(Quilmask, RefusalsEndWithStatus255AndWriteNothing)
{
    std::string dir = temp_folder();
    std::string dp = flavoured_dump(dir + "/expdp.dmp", "datapump");
    std::string classic = flavoured_dump(dir + "/exp.dmp", "classic");
    std::string compressed = flavoured_dump(dir + "/compressed.dmp", "compressed");
    // Another name for the input, and an input that is its own default output.
    ASSERT_EQ(symlink(dp.c_str(), (dir + "/alias.dmp").c_str()), 0);
    // This name is the default output name, so a run with FILE set to it and no OUT_FILE would
    // write onto its own input.
    ASSERT_EQ(symlink(dp.c_str(), (dir + "/mask_expdp.dmp").c_str()), 0);
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"FILE=x", "TABLE=EMP"}, "ERROR: 引数(TABLE)が不正です。\n\n"},
        {{"FILE=x", "OBJECT=A@XYZ"}, "ERROR: 引数OBJECTの値(XYZ)が不正です。\n\n"},
        {{"FILE=" + dir + "/none.dmp"}, "ERROR: ダンプファイルオープンエラー (\"" + dir + "/none.dmp\")\n"},
        {{"FILE=" + classic, "OUT_FILE=" + dir + "/out.dmp"},
         "ERROR: Data Pumpのダンプファイルではないためマスクできません。(" + classic + ")\n"},
        {{"FILE=" + compressed, "OUT_FILE=" + dir + "/out.dmp"},
         "ERROR: 圧縮ダンプファイルはサポートしていません。(" + compressed + ")\n"},
        {{"FILE=" + dp, "OUT_FILE=" + dir + "/alias.dmp", "OBJECT=NAME"},
         "ERROR: 出力先(\"" + dir + "/alias.dmp\")がダンプファイル(\"" + dp + "\")と同じファイルです。\n"},
        {{"FILE=" + dir + "/mask_expdp.dmp"},
         "ERROR: 出力先(\"" + dir + "/mask_expdp.dmp\")がダンプファイル(\"" + dir + "/mask_expdp.dmp\")と同じファイルです。\n"},
    };
    // Taken once before all the runs. Opening the input for writing through either link would
    // empty it or change its time, which the comparison after the loop would show.
    struct stat before;
    ASSERT_EQ(stat(dp.c_str(), &before), 0);
    // The first two rows name a file x that is not there and still get the argument error, so
    // arguments are checked before any file is opened.
    for (const auto& c : cases) {
        program_run r = run_program("quilmask", c.args, "ja_JP.UTF-8");
        EXPECT_EQ(r.status, 255) << c.args[0];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // Checked after each run, so that a refusal which had already created its output is caught
        // at the row that did it.
        EXPECT_NE(access((dir + "/out.dmp").c_str(), F_OK), 0);
    }
    struct stat after;
    ASSERT_EQ(stat(dp.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(after.st_size, before.st_size);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MaskPrepare, DefaultOutputBesideTheInputAndTheDebugSwitch)
{
    struct {
        std::string in;   // UTF-8
        std::string out;  // OUT_FILE
        std::string expected;
    } cases[] = {
        {"/dumps/a.dmp", "", "/dumps/mask_expdp.dmp"},
        {"a.dmp", "", "mask_expdp.dmp"},
        {"/a.dmp", "", "mask_expdp.dmp"},
        {"d/表/a.dmp", "", "d/表/mask_expdp.dmp"},
        {"d/a.dmp", "x/o.dmp", "x/o.dmp"},
    };
    // The option holds Shift-JIS, where 表 is 95 5C and its second byte equals a backslash. The
    // folder must not be cut inside that character: d/表/a.dmp has to give d/表/mask_expdp.dmp. A
    // given OUT_FILE is taken as it stands.
    for (const auto& c : cases) {
        option opt{};
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", utf8_to_sjis(c.in).c_str());
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s", c.out.c_str());
        EXPECT_EQ(sjis_to_utf8(mask_output_path(opt)), c.expected) << c.in;
    }

    option opt{};
    // Cleared first, since a value from the shell running the tests would fail the next check, and
    // cleared again at the end because later tests and the programs they start would inherit it.
    unsetenv("QLM_DEBUG");
    mask_apply_environment(&opt);
    EXPECT_EQ(opt.is_debug, 0);
    setenv("QLM_DEBUG", "", 1);
    mask_apply_environment(&opt);
    EXPECT_EQ(opt.is_debug, 1);
    unsetenv("QLM_DEBUG");
}
