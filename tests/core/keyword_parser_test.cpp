#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/keyword_parser.h"

namespace {

// One parser run over UTF-8 arguments taken to Shift-JIS, as the entry does.
struct parsed {
    option opt{};
    int rc = 0;
    std::string err;  // standard-error text, back in UTF-8

    explicit parsed(const std::vector<std::string>& args)
    {
        option_setup(&opt);
        std::vector<std::string> sjis{"quilcli"};
        for (const auto& a : args) sjis.push_back(utf8_to_sjis(a));
        std::vector<const char*> argv;
        for (const auto& a : sjis) argv.push_back(a.c_str());
        setenv("LC_ALL", "ja_JP.SJIS", 1);  // parser messages stay Shift-JIS
        FILE* f = std::tmpfile();
        rc = keywords_parse(&opt, static_cast<int>(argv.size()), argv.data(), KEYWORDS_LOUD, f);
        std::rewind(f);
        char buf[70000];
        size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        err = sjis_to_utf8(std::string(buf, n));
    }
    ~parsed() { option_teardown(&opt); }
};

}  // namespace

TEST(KeywordParser, BlanksAroundTheEqualsSignAndQuotesAreAccepted)
{
    parsed p({"FILE", "=", "x.dmp"});
    EXPECT_EQ(p.rc, RTN_OK);
    EXPECT_STREQ(p.opt.dump_file, "x.dmp");

    parsed q({"file='my dump.dmp'", "out_file=\"out.csv\""});
    EXPECT_EQ(q.rc, RTN_OK);
    EXPECT_STREQ(q.opt.dump_file, "my dump.dmp");
    EXPECT_STREQ(q.opt.out_file, "out.csv");
}

TEST(KeywordParser, Failures)
{
    struct {
        std::vector<std::string> args;
        int rc;
        std::string err;
    } cases[] = {
        {{"HELP"}, RTN_INVALID, "ERROR: 引数FILEが指定されていません。\n"},
        {{"FILE=x", "COLOR=red"}, RTN_INVALID, "ERROR: 引数(COLOR)が不正です。\n"},
        {{"FILE", "x.dmp"}, RTN_INVALID, "ERROR: 引数のキー項目名の次がイコールではありません。(x.dmp)\n"},
        {{"FILE=x", "=y"}, RTN_INVALID, "ERROR: 引数(=)が不正です。\n"},
        {{"FILE=" + std::string(257, 'f')}, RTN_OVERFLOW,
         "ERROR: 引数FILEの値(" + std::string(257, 'f') + ")の長さが制限(256)を超えています。\n"},
        {{"FILE=x", "OWNER=" + std::string(91, 'O')}, RTN_OVERFLOW,
         "ERROR: 引数OWNERの値(" + std::string(91, 'O') + ")の長さが制限(90)を超えています。\n"},
        {{"FILE=x", "TABLE=" + std::string(91, 'S') + ".T"}, RTN_OVERFLOW,
         "ERROR: 引数TABLEの値(" + std::string(91, 'S') + ")の長さが制限(90)を超えています。\n"},
        {{"FILE=x", "NEWLINE_CHAR=" + std::string(80, 'n')}, RTN_OVERFLOW,
         "ERROR: 引数NEWLINE_CHARの値(" + std::string(80, 'n') + ")の長さが制限(80)を超えています。\n"},
        {{"FILE=x", "LOB_FILE_DIRECTORY=" + std::string(256, 'd')}, RTN_OVERFLOW,
         "ERROR: 引数LOB_FILE_DIRECTORYの値(" + std::string(256, 'd') + ")の長さが制限(256)を超えています。\n"},
        {{"FILE=x", "LOB_FILE_EXTENSION=abcdefghijk"}, RTN_OVERFLOW,
         "ERROR: 引数LOB_FILE_EXTENSIONの値(abcdefghijk)の長さが制限(10)を超えています。\n"},
        {std::vector<std::string>(40, "FILE=" + std::string(900, 'a')), RTN_OVERFLOW,
         "ERROR: 引数が長すぎます。(33521)\n"},
    };
    for (const auto& c : cases) {
        parsed p(c.args);
        EXPECT_EQ(p.rc, c.rc) << c.args[0];
        EXPECT_EQ(p.err, c.err) << c.args[0];
    }
}

TEST(KeywordParser, LimitsAcceptTheirOwnLength)
{
    parsed p({"FILE=" + std::string(256, 'f'), "OWNER=" + std::string(90, 'O'),
              "NEWLINE_CHAR=" + std::string(79, 'n'), "LOB_FILE_DIRECTORY=" + std::string(255, 'd')});
    EXPECT_EQ(p.rc, RTN_OK) << p.err;
    EXPECT_EQ(std::string(p.opt.selected_tables[0].owner), std::string(90, 'O'));
}

TEST(KeywordParser, HelpEndsParsingWithItsOwnResult)
{
    EXPECT_EQ(parsed({"HELP=Y"}).rc, KEYWORDS_HELP);
    EXPECT_EQ(parsed({"FILE=x", "help=anything", "BOGUS=1"}).rc, KEYWORDS_HELP);
}

TEST(KeywordParser, DelimiterAndOutFormatOrdering)
{
    struct {
        std::vector<std::string> args;
        char delimiter;
        int out_method;
        int dialect;
    } cases[] = {
        {{}, ',', 0, 0},
        {{"DELIMITER=TAB"}, '\t', 0, 0},
        {{"DELIMITER=tab"}, '\t', 0, 0},
        {{"DELIMITER=COMMA"}, ',', 0, 0},
        {{"DELIMITER=X"}, ',', 0, 0},
        {{"OUT_FORMAT=TSV"}, '\t', 0, 0},
        {{"OUT_FORMAT=TSV", "DELIMITER=TAB"}, '\t', 0, 0},
        {{"DELIMITER=X", "OUT_FORMAT=TSV"}, '\t', 0, 0},
        {{"OUT_FORMAT=TSV", "DELIMITER=X"}, ',', 0, 0},
        {{"OUT_FORMAT=mysql"}, ',', 2, 5},
        {{"OUT_FORMAT=POSTGRESQL"}, ',', 2, 4},
        {{"OUT_FORMAT=ORACLE"}, ',', 2, 0},
        {{"OUT_FORMAT=MYSQL", "OUT_FORMAT=CSV"}, ',', 0, 5},
        // Delimited text after ALL=Y stays one file per table; SQL goes to one output.
        {{"ALL=Y", "OUT_FORMAT=CSV"}, ',', 10, 0},
        {{"ALL=Y", "OUT_FORMAT=TSV"}, '\t', 10, 0},
        {{"ALL=Y", "OUT_FORMAT=POSTGRESQL"}, ',', 2, 4},
        {{"OUT_FORMAT=POSTGRESQL", "ALL=Y"}, ',', 10, 4},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"FILE=x"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        parsed p(args);
        ASSERT_EQ(p.rc, RTN_OK);
        std::string label = c.args.empty() ? "(none)" : c.args.front() + " ...";
        EXPECT_EQ(p.opt.delimiter, c.delimiter) << label;
        EXPECT_EQ(p.opt.out_method, c.out_method) << label;
        EXPECT_EQ(p.opt.sql_dialect, c.dialect) << label;
    }
}

TEST(KeywordParser, SimpleKeywords)
{
    parsed p({"FILE=x", "OUT_CHARSET=utf8", "DATE_FORMAT=2", "HEADER=n", "DEBUG=Y", "NEWLINE_CHAR=''",
              "LOB_COLUMN_NAME=PIC", "LOB_FILE_EXTENSION=jpg", "DEBUG_TABLE=T", "DEBUG_TEST=1"});
    ASSERT_EQ(p.rc, RTN_OK);
    EXPECT_EQ(p.opt.out_charset, CS_UTF8);
    EXPECT_EQ(p.opt.date_format, 2);
    EXPECT_EQ(p.opt.is_header, FLAG_NO);
    EXPECT_EQ(p.opt.is_debug, 1);
    EXPECT_STREQ(p.opt.newline_char, "\x7f");
    EXPECT_EQ(p.opt.out_mode, OUT_MODE_LOB_FILES);
    EXPECT_STREQ(p.opt.lob_column_name, "PIC");
    EXPECT_STREQ(p.opt.lob_file_extension, "jpg");

    parsed q({"FILE=x", "OUT_CHARSET=LATIN1", "DATE_FORMAT=7", "ALL=N", "LIST=Y"});
    EXPECT_EQ(q.opt.out_charset, CS_SJIS);
    EXPECT_EQ(q.opt.date_format, 0);
    EXPECT_EQ(q.opt.out_mode, OUT_MODE_LIST);
    EXPECT_EQ(q.opt.out_method, OUT_METHOD_TEXT);

    parsed r({"FILE=x", "ALL=y"});
    EXPECT_EQ(r.opt.out_mode, OUT_MODE_ALL);
    EXPECT_EQ(r.opt.out_method, OUT_METHOD_TEXT_PER_TABLE);
}

TEST(KeywordParser, DebugRow)
{
    struct {
        const char* value;
        int is_debug;
    } cases[] = {{"10-20", 1}, {"10", 1}, {"-5", 1}, {"x", 0}, {"x-", 0}, {"", 0}, {" 3.", 1}};
    for (const auto& c : cases) {
        parsed p({"FILE=x", std::string("DEBUG_ROW=") + c.value});
        EXPECT_EQ(p.opt.is_debug, c.is_debug) << c.value;
    }
}

TEST(KeywordParser, TableAndOwner)
{
    struct {
        std::vector<std::string> args;
        const char* owner;
        const char* name;
    } cases[] = {
        {{"TABLE=SCOTT.EMP"}, "SCOTT", "EMP"},
        {{"TABLE=EMP"}, "", "EMP"},
        {{"TABLE=SCOTT."}, "", "SCOTT."},
        {{"OWNER=A", "TABLE=B.T"}, "A", "T"},
        {{"TABLE=B.T", "OWNER=A"}, "A", "T"},
        {{"TABLE=A.X", "TABLE=B.Y"}, "A", "Y"},
        {{"TABLE=*"}, "", "*"},
        // 0x95 0x5C ("表") must not hide a full stop, nor make one out of a second byte.
        {{"TABLE=表.表2"}, "表", "表2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"FILE=x"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        parsed p(args);
        ASSERT_EQ(p.rc, RTN_OK);
        EXPECT_EQ(sjis_to_utf8(p.opt.selected_tables[0].owner), c.owner) << c.args[0];
        EXPECT_EQ(sjis_to_utf8(p.opt.selected_tables[0].name), c.name) << c.args[0];
        EXPECT_EQ(p.opt.selected_table_ct, 1);
        EXPECT_EQ(p.opt.out_mode, OUT_MODE_TABLE);
    }
}

TEST(KeywordParser, Partitions)
{
    parsed p({"FILE=x", "TABLE=S.SALES", "PARTITION=1,3"});
    ASSERT_EQ(p.rc, RTN_OK);
    ASSERT_EQ(p.opt.selected_partition_ct, 2);
    EXPECT_STREQ(p.opt.selected_partitions[0].name, "+1");
    EXPECT_STREQ(p.opt.selected_partitions[1].name, "+3");
    EXPECT_EQ(p.opt.selected_partitions[1].number, 3);
    EXPECT_STREQ(p.opt.selected_partitions[1].table, "SALES");
    EXPECT_EQ(p.opt.select_mode, SELECT_PARTITION);
    EXPECT_EQ(p.opt.out_mode, OUT_MODE_TABLE);

    parsed q({"FILE=x", "TABLE=SALES", "PARTITION=P1,P2"});
    ASSERT_EQ(q.opt.selected_partition_ct, 1);
    EXPECT_STREQ(q.opt.selected_partitions[0].name, "+P1,P2");
    EXPECT_EQ(q.opt.selected_partitions[0].number, -1);

    parsed before({"FILE=x", "PARTITION=P1", "TABLE=SALES"});
    EXPECT_STREQ(before.opt.selected_partitions[0].table, "");

    parsed quoted({"FILE=x", "PARTITION='1,2'"});
    EXPECT_EQ(quoted.opt.selected_partition_ct, 2);

    parsed longname({"FILE=x", "PARTITION=" + std::string(91, 'P')});
    EXPECT_EQ(longname.rc, RTN_OVERFLOW);
}

TEST(KeywordParser, Numbers)
{
    struct {
        const char* text;
        long long n;
    } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"99999999999999999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(keyword_number(c.text), c.n) << c.text;
}

TEST(KeywordParser, QuietVoiceWritesNothing)
{
    option opt;
    option_setup(&opt);
    const char* argv[] = {"Quillon", "BOGUS=1"};
    FILE* f = std::tmpfile();
    EXPECT_EQ(keywords_parse(&opt, 2, argv, KEYWORDS_QUIET, f), RTN_INVALID);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    option_teardown(&opt);
}
