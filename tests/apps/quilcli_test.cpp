/*
 * Runs the quilcli program as a separate process and compares its exit status, standard output and
 * standard error with exact expected text. Each test builds its argument lists, often as a local
 * table of cases, and passes them to run_program with or without a locale. Messages written for
 * several consoles are kept here once in UTF-8, and Shift-JIS expectations are converted from or
 * back to that form. Tests that need files make their own temporary folder and delete it as their
 * last step, so no test depends on another having run.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <string>

#include "core/console_text.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace {

// Compared byte for byte, so spacing counts: descriptions in the first column are padded by
// display width, a Japanese character taking two columns. ダンプファイルパス is 18 columns and gets 5
// spaces, 出力ファイル(標準出力) is 22 and gets 1. The closing "\n" adds an empty line after the last
// option. The Shift-JIS expectation is converted from this same text, so a character added here
// must exist in that encoding too.
const char* const kHelpUtf8 =
    "Quillon Studio: Release 4.8.0.0\n\n"
    "キーワード           摘要(デフォルト)       キーワード           摘要(デフォルト)\n"
    "-----------------------------------------------------------------------------------------------------\n"
    "FILE                 ダンプファイルパス     HEADER               ヘッダ行出力(Y)\n"
    "OUT_FILE             出力ファイル(標準出力) OUT_CHARSET          出力文字コード(無変換) SJIS|EUC|UTF8\n"
    "OUT_FORMAT           出力フォーマット(CSV)  CSV|TSV|ORACLE|MYSQL|POSTGRESQL|XLSX\n"
    "OWNER                ユーザ名               TABLE                テーブル名|*(先頭テーブル)\n"
    "PARTITION            パーティション名\n"
    "LIST                 テーブル名一覧表示(N)  DELIMITER            デリミタ(COMMA)\n"
    "NEWLINE_CHAR         改行コード置換文字列\n"
    "ALL                  全テーブル出力(N)      TYPE_ROW             データ型行出力(N)\n"
    "THUMBNAIL            LOB画像サムネイル(N)   N|SMALL|MEDIUM|LARGE\n"
    "DDL                  テーブル定義出力(N)    LOB                  LOB値出力(N)           INLINE\n"
    "DATE_FORMAT          DATE型書式(0:YYYY/MM/DD 1:YYYYMMDD 2:YYYY/MM/DD HH24:MI:SS 3:CustomizeFormat)\n"
    "LOB_COLUMN_NAME      出力対象LOBカラム名    LOB_FILE_COLUMN_NAME LOBファイル名(レコード番号)\n"
    "LOB_FILE_DIRECTORY   LOBディレクトリ名      LOB_FILE_EXTENSION   LOBファイル拡張子(lob)\n"
    "BOM                  UTF-8のBOM出力(N)      HELP                 ヘルプ表示\n"
    "THREADS              スレッド数(コア数,最大8)\n"
    "DEBUG                デバッグ出力(N)        DEBUG_ROW            デバッグ行(開始-終了)\n"
    "DEBUG_TABLE          (無視)                 DEBUG_TEST           (無視)\n"
    "--help, -h           ヘルプ表示             --version            バージョン表示\n"
    "\n";

}  // namespace

// Asking for help is a success: status 0, with the text on standard output and nothing on standard
// error, unlike the parser failures below.
TEST(Quilcli, HelpTextInShiftJisAndInUtf8)
{
    // Five ways to the same text: no arguments at all, the keyword in either letter case with Y or
    // 1, and the two dashed options. Where FILE=x.dmp is also given, help wins over it, and no
    // complaint about that file may appear.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"HELP=Y"},
                             std::vector<std::string>{"FILE=x.dmp", "help=1"}, std::vector<std::string>{"--help"},
                             std::vector<std::string>{"FILE=x.dmp", "-h"}}) {
        // The locale alone picks the encoding of the help text, since none of the argument lists
        // holds OUT_CHARSET.
        program_run sjis = run_program("quilcli", args, "ja_JP.SJIS");
        EXPECT_EQ(sjis.status, 0);
        EXPECT_EQ(sjis.out, utf8_to_sjis(kHelpUtf8));
        EXPECT_EQ(sjis.err, "");

        program_run utf8 = run_program("quilcli", args, "ja_JP.UTF-8");
        EXPECT_EQ(utf8.out, kHelpUtf8);
    }
}

// The same release number stands in the first line of kHelpUtf8, so both expectations change
// together.
TEST(Quilcli, VersionLine)
{
    program_run r = run_program("quilcli", {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quilcli (Quillon Studio) 4.8.0.0\n");
    EXPECT_EQ(r.err, "");
}

// Argument errors end with two newlines, the message's own and an empty line, whereas the file
// errors in the later tests end with one. Nothing may reach standard output, which could be piped
// into another program.
TEST(Quilcli, ParserFailuresEndWithAnEmptyLineAndStatus255)
{
    // Lengths are tried one past the limit: 257 for FILE's 256 and 129 for OWNER's 128. The TABLE
    // case shows that bytes are counted, not characters: 表 and 127 letters are 128 characters, yet
    // more than 128 bytes in UTF-8, so the value is refused. A key without a value gives one
    // message whether it stands last, ends in "=" or is followed by another argument; only a bare
    // key followed by a word gets the message about the equals sign, which names that word.
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"TABLE=EMP"}, "ERROR: 引数FILEが指定されていません。\n\n"},
        {{"FILE=x.dmp", "LIST"}, "ERROR: 引数(LIST)の値が指定されていません。\n\n"},
        {{"FILE=x.dmp", "LIST="}, "ERROR: 引数(LIST)の値が指定されていません。\n\n"},
        {{"FILE=x.dmp", "LIST=", "TABLE=EMP"}, "ERROR: 引数(LIST)の値が指定されていません。\n\n"},
        {{"FILE=x.dmp", "OUT_FORMAT=POSTGRES"},
         "ERROR: 引数OUT_FORMATの値(POSTGRES)が不正です。指定できる値: CSV|TSV|ORACLE|MYSQL|POSTGRESQL|XLSX\n\n"},
        {{"FILE=x", "FORMAT=CSV"}, "ERROR: 引数(FORMAT)が不正です。\n\n"},
        {{"FILE", "x.dmp"}, "ERROR: 引数のキー項目名の次がイコールではありません。(x.dmp)\n\n"},
        {{"FILE=" + std::string(257, 'f')},
         "ERROR: 引数FILEの値(" + std::string(257, 'f') + ")の長さが制限(256)を超えています。\n\n"},
        {{"FILE=x", "OWNER=" + std::string(129, 'o')},
         "ERROR: 引数OWNERの値(" + std::string(129, 'o') + ")の長さが制限(128)を超えています。\n\n"},
        {{"FILE=x", "TABLE=表" + std::string(127, 't')},
         "ERROR: 引数TABLEの値(表" + std::string(127, 't') + ")の長さが制限(128)を超えています。\n\n"},
    };
    for (const auto& c : cases) {
        program_run r = run_program("quilcli", c.args);
        EXPECT_EQ(r.status, 255) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, "");
    }
}

// Three kinds of refusal are kept apart by their messages: a file that is no dump, a file that
// cannot be opened, and a compressed dump.
TEST(Quilcli, RefusesFilesThatAreNotDumps)
{
    std::string dir = temp_folder();
    // The length 3 is passed because the bytes hold a zero, at which a plain C string would end.
    // The version text is a literal of its own because a hex escape takes in every hex digit that
    // follows, and the E of EXPORT is one. The head is 20 bytes, so short.dmp gets 1259 more to
    // reach 1279.
    std::string classic_head = std::string("\x03\x00\x01", 3) + "EXPORT:V11.02.00\n";
    struct {
        std::string name;
        std::string bytes;
    } files[] = {
        {"short.dmp", classic_head + std::string(1279 - classic_head.size(), 'x')},
        {"zero.dmp", std::string("\x00\x00\x01", 3) + "EXPORT:V11.02.00\n" + std::string(2000, 'x')},
        {"seventeen.dmp", std::string("\x11\x00\x01", 3) + "EXPORT:V11.02.00\n" + std::string(2000, 'x')},
        {"text.txt", std::string(10000, 'a')},
    };
    // zero.dmp and seventeen.dmp differ from the usable head only in their first byte, 0 and 17
    // instead of 3, and are longer than short.dmp, so each file has its own ground for refusal.
    for (const auto& f : files) {
        std::string path = dir + "/" + f.name;
        write_file(path, f.bytes);
        program_run r = run_program("quilcli", {"FILE=" + path});
        EXPECT_EQ(r.status, 255) << f.name;
        EXPECT_EQ(r.err, "ERROR: 処理対象のファイルではありません。(" + path + ")\n") << f.name;
    }

    program_run missing = run_program("quilcli", {"FILE=" + dir + "/none.dmp"});
    EXPECT_EQ(missing.status, 255);
    EXPECT_EQ(missing.err, "ERROR: ダンプファイルオープンエラー (\"" + dir + "/none.dmp\")\n");

    // The fixture writer makes this one, so it is recognised as a dump and then turned down for
    // its compression, with a message of its own.
    std::string compressed = dir + "/compressed.dmp";
    std::string error;
    ASSERT_EQ(fixture_write_dump(compressed, "dump compressed\ntable HR.T\ncolumn ID NUMBER\nrow 1\n", &error), 0) << error;
    program_run c = run_program("quilcli", {"FILE=" + compressed});
    EXPECT_EQ(c.status, 255);
    EXPECT_EQ(c.err, "ERROR: 圧縮ダンプファイルはサポートしていません。(" + compressed + ")\n");
    std::system(("rm -rf " + dir).c_str());
}

// 表 has a backslash byte (0x5C) as its second byte in Shift-JIS, which breaks code that scans such
// paths bytewise; the other name has Korean letters and an emoji that code page 932 lacks.
TEST(Quilcli, NamesInMessagesAreThePathsGiven)
{
    std::string dir = temp_folder();
    for (const char* name : {"/表データ.dmp", "/한국 😀.dmp"}) {
        std::string path = dir + name;
        write_file(path, std::string(2000, 'a'));
        struct {
            const char* locale;
            std::string err;  // in UTF-8
        } cases[] = {
            {"ja_JP.UTF-8", "ERROR: 処理対象のファイルではありません。(" + path + ")\n"},
            {"en_US.UTF-8", "ERROR: not an Oracle export dump file. (" + path + ")\n"},
            {"C", "ERROR: not an Oracle export dump file. (" + path + ")\n"},
            // A Shift-JIS console shows what code page 932 has of the path.
            {"ja_JP.SJIS", sjis_to_utf8(utf8_to_sjis("ERROR: 処理対象のファイルではありません。(" + path + ")\n"))},
        };
        // Converting the second name to Shift-JIS loses characters. The expected text therefore
        // makes the round trip through that encoding and the program's output is converted back,
        // so both sides carry the same replacements.
        for (const auto& c : cases) {
            program_run r = run_program("quilcli", {"FILE=" + path}, c.locale);
            EXPECT_EQ(r.status, 255);
            std::string err = std::string(c.locale) == "ja_JP.SJIS" ? sjis_to_utf8(r.err) : r.err;
            EXPECT_EQ(err, c.err) << c.locale << " " << name;
        }
    }
    std::system(("rm -rf " + dir).c_str());
}

// Rows on standard output end in "\n", while those written to a file end in "\r\n", as
// PathsReachTheFileSystemAsGiven expects. A NULL is left without quotes, so department 30, which
// has no LOC, ends in a bare comma.
TEST(Quilcli, ConvertsTheBundledSampleDump)
{
    std::string sample = std::string(QL_SOURCE_DIR) + "/samples/sample_classic.dmp";
    program_run list = run_program("quilcli", {"FILE=" + sample, "LIST=Y"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("ユーザ=SCOTT テーブル=EMP 件数=5"), std::string::npos) << list.out;

    program_run csv = run_program("quilcli", {"FILE=" + sample, "TABLE=SCOTT.DEPT", "OUT_CHARSET=UTF8"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "DEPTNO,DNAME,LOC\n\"10\",\"経理部\",\"東京\"\n\"20\",\"研究開発部\",\"大阪\"\n\"30\",\"営業部\",\n");

    // No OUT_CHARSET here: the bytes come out as Shift-JIS and, once decoded, must equal the UTF-8
    // run. The table is also found without its owner's name.
    program_run sjis = run_program("quilcli", {"FILE=" + sample, "TABLE=DEPT"}, "ja_JP.SJIS");
    EXPECT_EQ(sjis.status, 0);
    EXPECT_EQ(sjis_to_utf8(sjis.out), csv.out);
}

TEST(Quilcli, ConvertsTheBundledDataPumpSample)
{
    std::string sample = std::string(QL_SOURCE_DIR) + "/samples/sample_datapump.dmp";
    program_run list = run_program("quilcli", {"FILE=" + sample, "LIST=Y"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("ユーザ=SCOTT テーブル=DEPT 件数=3"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("ユーザ=SCOTT テーブル=EMP 件数=5"), std::string::npos) << list.out;

    // DATE_FORMAT=2 adds the time of day, which row 7499 proves with 10:15:00. Row 7900 tells zero
    // from NULL: its COMM is "0" in quotes, its DEPTNO nothing at all.
    program_run csv =
        run_program("quilcli", {"FILE=" + sample, "TABLE=SCOTT.EMP", "OUT_CHARSET=UTF8", "DATE_FORMAT=2"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "EMPNO,ENAME,JOB,HIREDATE,SAL,COMM,DEPTNO\n"
              "\"7369\",\"山田 太郎\",\"事務\",\"1980/12/17 00:00:00\",\"800\",,\"20\"\n"
              "\"7499\",\"佐藤 花子\",\"営業\",\"1981/02/20 10:15:00\",\"1600\",\"300\",\"30\"\n"
              "\"7521\",\"鈴木 一郎\",\"営業\",\"1981/02/22 00:00:00\",\"1250.5\",\"500\",\"30\"\n"
              "\"7839\",\"King\",\"社長\",\"1981/11/17 00:00:00\",\"5000\",,\"10\"\n"
              "\"7900\",\"高橋\",,\"1981/12/03 00:00:00\",\"-12.75\",\"0\",\n");

    program_run sjis = run_program("quilcli", {"FILE=" + sample, "TABLE=DEPT"}, "ja_JP.SJIS");
    EXPECT_EQ(sjis.status, 0) << sjis.err;
    EXPECT_EQ(sjis_to_utf8(sjis.out), "DEPTNO,DNAME,LOC\n\"10\",\"経理部\",\"東京\"\n\"20\",\"研究開発部\",\"大阪\"\n\"30\",\"営業部\",\n");
}

// Without OUT_FILE the statements for both tables share standard output. Numbers stand bare and
// text takes PostgreSQL's E'' form; the order of the tables is not checked.
TEST(Quilcli, AllTablesAsSqlGoToOneOutput)
{
    std::string sample = std::string(QL_SOURCE_DIR) + "/samples/sample_classic.dmp";
    program_run r = run_program("quilcli", {"FILE=" + sample, "ALL=Y", "OUT_FORMAT=POSTGRESQL", "OUT_CHARSET=UTF8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("INSERT INTO DEPT (DEPTNO,DNAME,LOC) VALUES (10,E'経理部',E'東京');\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("INSERT INTO EMP ("), std::string::npos) << r.out;
}

TEST(Quilcli, PathsReachTheFileSystemAsGiven)
{
    // Folder and file names with characters that code page 932 does not have.
    std::string dir = temp_folder();
    // The space in this name is why the shell commands of this test put paths in single quotes.
    std::string in = dir + "/입력 😀";
    std::system(("mkdir -p '" + in + "'").c_str());
    std::string dump = in + "/見本.dmp";
    write_file(dump, read_file(std::string(QL_SOURCE_DIR) + "/samples/sample_classic.dmp"));
    for (const char* locale : {"ja_JP.UTF-8", "ja_JP.SJIS", "en_US.UTF-8", "C"}) {
        // The locale is part of the name, so each round must create its own file and cannot pass
        // on one left by the round before.
        std::string out = dir + "/출력 😀 " + locale + ".csv";
        program_run r = run_program("quilcli", {"FILE=" + dump, "TABLE=DEPT", "OUT_CHARSET=UTF8", "OUT_FILE=" + out},
                                    locale);
        EXPECT_EQ(r.status, 0) << locale << ": " << r.err;
        // rfind with position 0 tests only whether the content starts with this text.
        EXPECT_EQ(read_file(out).rfind("DEPTNO,DNAME,LOC\r\n\"10\",\"経理部\"", 0), 0u) << locale;
    }
    std::string folder = dir + "/폴더";
    std::system(("mkdir -p '" + folder + "'").c_str());
    program_run all = run_program("quilcli", {"FILE=" + dump, "ALL=Y", "OUT_FILE=" + folder});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_NE(read_file(folder + "/DEPT.csv").find("DEPTNO,DNAME,LOC"), std::string::npos);

    // The output folder is not created on demand: the run fails at the first table's file, and the
    // message names DEPT.csv in it.
    program_run missing = run_program("quilcli", {"FILE=" + dump, "ALL=Y", "OUT_FILE=" + dir + "/없음"});
    EXPECT_EQ(missing.status, 255);
    EXPECT_EQ(missing.err, "ERROR: CSVファイルオープンエラー (\"" + dir + "/없음/DEPT.csv\")\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The comparison has to be by file identity and not by spelling: dots, symbolic links and hard
// links all lead to the same bytes. Opening such an output for writing would empty the dump about
// to be read.
TEST(Quilcli, AnOutputThatIsTheDumpItselfIsRefusedBeforeAnythingIsWritten)
{
    std::string dir = temp_folder();
    const std::string sample = read_file(std::string(QL_SOURCE_DIR) + "/samples/sample_classic.dmp");
    // Named DEPT.csv, so that ALL=Y into its folder would write its first table over it.
    std::string dump = dir + "/DEPT.csv";
    write_file(dump, sample);
    std::system(("mkdir " + dir + "/sub && ln -s " + dump + " " + dir + "/soft.dmp && ln " + dump + " " + dir +
                 "/hard.dmp")
                    .c_str());
    struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"the same name", {"OUT_FILE=" + dump}},
        {"through ./", {"OUT_FILE=" + dir + "/./DEPT.csv"}},
        {"through sub/..", {"OUT_FILE=" + dir + "/sub/../DEPT.csv"}},
        {"a symbolic link", {"OUT_FILE=" + dir + "/soft.dmp"}},
        {"a hard link", {"OUT_FILE=" + dir + "/hard.dmp"}},
        {"SQL output", {"OUT_FORMAT=MYSQL", "OUT_FILE=" + dir + "/hard.dmp"}},
        {"a table's file of ALL=Y", {"ALL=Y", "OUT_FILE=" + dir}},
    };
    // The message repeats the output path, which differs from case to case, so its start and the
    // part naming the dump are checked separately. Reading the dump back after each run proves it
    // untouched; comparing inside EXPECT_TRUE keeps a failure from printing the binary content.
    for (const auto& c : cases) {
        std::vector<std::string> args{"FILE=" + dump};
        args.insert(args.end(), c.args.begin(), c.args.end());
        program_run r = run_program("quilcli", args);
        EXPECT_EQ(r.status, 255) << c.what;
        EXPECT_EQ(r.err.rfind("ERROR: 出力先(\"", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("がダンプファイル(\"" + dump + "\")と同じファイルです。"), std::string::npos) << r.err;
        EXPECT_TRUE(read_file(dump) == sample) << c.what;
    }
    const std::string pump_sample = read_file(std::string(QL_SOURCE_DIR) + "/samples/sample_datapump.dmp");
    write_file(dir + "/pump.dmp", pump_sample);
    program_run pump = run_program("quilcli", {"FILE=" + dir + "/pump.dmp", "OUT_FILE=" + dir + "/sub/../pump.dmp"});
    EXPECT_EQ(pump.status, 255) << "Data Pump";
    EXPECT_TRUE(read_file(dir + "/pump.dmp") == pump_sample);
    // Standard output appended to the dump would grow it while it is read.
    std::string cmd = "cd " + dir + " && LC_ALL=C.UTF-8 " + std::string(QL_BINARY_DIR) +
                      "/apps/quilcli FILE=DEPT.csv TABLE=EMP >>hard.dmp 2>err";
    // A shell is needed for the >> redirection. hard.dmp is another name of DEPT.csv, so the
    // refusal must come from looking at the open standard output, which has no path among the
    // arguments. system returns a wait status, from which WEXITSTATUS takes the exit code.
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 255);
    EXPECT_EQ(read_file(dir + "/err"), "ERROR: 出力先(\"標準出力\")がダンプファイル(\"DEPT.csv\")と同じファイルです。\n");
    EXPECT_TRUE(read_file(dump) == sample);
    std::system(("rm -rf " + dir).c_str());
}

TEST(Quilcli, ByteOrderMarkOpensUtf8TextOnlyWhenAsked)
{
    const std::string bom = "\xEF\xBB\xBF";
    std::string sample = std::string(QL_SOURCE_DIR) + "/samples/sample_classic.dmp";
    // The mark needs both BOM=Y and UTF-8 text output: with SJIS it is silently dropped, and an
    // SQL script opens with its SET statement instead. With HEADER=N it stands directly before the
    // first row.
    struct {
        std::vector<std::string> args;
        std::string starts;  // what standard output begins with
    } cases[] = {
        {{"BOM=Y", "OUT_CHARSET=UTF8"}, bom + "DEPTNO,DNAME,LOC\n"},
        {{"BOM=yes", "OUT_CHARSET=UTF8", "HEADER=N"}, bom + "\"10\","},
        {{"BOM=N", "OUT_CHARSET=UTF8"}, "DEPTNO,DNAME,LOC\n"},
        {{"OUT_CHARSET=UTF8"}, "DEPTNO,DNAME,LOC\n"},
        {{"BOM=Y", "OUT_CHARSET=SJIS"}, "DEPTNO,DNAME,LOC\n"},
        {{"BOM=Y", "OUT_CHARSET=UTF8", "OUT_FORMAT=POSTGRESQL"}, "SET client_encoding = 'UTF8';\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"FILE=" + sample, "TABLE=DEPT"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        program_run r = run_program("quilcli", args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, c.starts.size()), c.starts) << c.args[0] << " " << c.args.back();
    }
    // One table a file: each file opens with its mark.
    std::string dir = temp_folder();
    program_run all = run_program("quilcli", {"FILE=" + sample, "ALL=Y", "BOM=Y", "OUT_CHARSET=UTF8", "OUT_FILE=" + dir});
    EXPECT_EQ(all.status, 0) << all.err;
    for (const char* table : {"DEPT", "EMP"}) {
        // Each table's first column is the table's name followed by NO, so the length is 3 bytes
        // of mark, the name and 2 more: 9 for DEPTNO, 8 for EMPNO.
        EXPECT_EQ(read_file(dir + "/" + table + ".csv").substr(0, 3 + std::strlen(table) + 2), bom + table + "NO")
            << table;
    }
    std::system(("rm -rf " + dir).c_str());
}
