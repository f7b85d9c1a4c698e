/*
 * Runs keywords_parse over argument lists and checks the filled option, the return code and the
 * exact error text. Most tests build a parsed object, which sets the option up, encodes the
 * arguments for the chosen console, parses them and reads the messages back from a temporary file.
 * The option is torn down with that object, so its fields are read while it lives. Arguments take
 * effect in the order given, and many tables here pin what a later one changes or leaves alone.
 * The console is chosen through the process environment, which each run overwrites.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/keyword_parser.h"

namespace {

// Selects both the encoding of the arguments and the locale the parser finds, which have to agree.
enum console { SJIS_CONSOLE, UTF8_CONSOLE };

// One parser run over arguments as a console types them: the UTF-8 texts given here go
// to a Shift-JIS console's parser in Shift-JIS.
struct parsed {
    option opt{};
    int rc = 0;
    std::string err;  // standard-error text, back in UTF-8

    explicit parsed(const std::vector<std::string>& args, console typed = SJIS_CONSOLE)
    {
        option_setup(&opt);
        // The first entry stands in the program name's place and is not parsed as a keyword.
        std::vector<std::string> given{"quilcli"};
        for (const auto& a : args) given.push_back(typed == SJIS_CONSOLE ? utf8_to_sjis(a) : a);
        // The pointers refer into given, so they are collected only once it is complete; a later
        // push_back could move the strings and leave them dangling.
        std::vector<const char*> argv;
        for (const auto& a : given) argv.push_back(a.c_str());
        // Has to be set before the parser runs, and stays set for the process afterwards.
        setenv("LC_ALL", typed == SJIS_CONSOLE ? "ja_JP.SJIS" : "ja_JP.UTF-8", 1);
        FILE* f = std::tmpfile();
        rc = keywords_parse(&opt, static_cast<int>(argv.size()), argv.data(), KEYWORDS_LOUD, f);
        // The stream was written to, so it has to be repositioned before it may be read; this also
        // goes back to the first message.
        std::rewind(f);
        // Messages beyond 70000 bytes would be cut off; the longest ones expected here are far
        // shorter.
        char buf[70000];
        size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        err = typed == SJIS_CONSOLE ? sjis_to_utf8(std::string(buf, n)) : std::string(buf, n);
    }
    ~parsed() { option_teardown(&opt); }
};

}  // namespace

// The first equals sign ends the keyword and the rest of the argument is its value, blanks and
// further equals signs included. Blanks around the value and one pair of quotes enclosing it are
// removed. In the last case the value begins with a quote but ends in EMP, so the quotes stay and
// TABLE is not seen as a keyword.
TEST(KeywordParser, EachArgumentIsOnePairWithItsValueWhole)
{
    struct {
        std::vector<std::string> args;
        const char* dump_file;
        const char* table;
    } cases[] = {
        {{"FILE=/data/dir with space/k.dmp"}, "/data/dir with space/k.dmp", ""},
        {{"FILE=a=b 'c'.dmp"}, "a=b 'c'.dmp", ""},
        {{"FILE=x.dmp TABLE=EMP"}, "x.dmp TABLE=EMP", ""},
        {{"file='my dump.dmp'"}, "my dump.dmp", ""},
        {{"FILE=\"my dump.dmp\"", "TABLE= EMP "}, "my dump.dmp", "EMP"},
        {{"FILE = x.dmp"}, "x.dmp", ""},
        // The quoted and blank-separated forms, cut by the tokenizer.
        {{"FILE", "=", "x.dmp"}, "x.dmp", ""},
        {{"FILE", "=", "my dump.dmp"}, "my dump.dmp", ""},
        {{"FILE=", "my dump.dmp"}, "my dump.dmp", ""},
        {{"FILE", "=x.dmp", "TABLE", "=", "EMP"}, "x.dmp", "EMP"},
        {{"FILE", "= 'my dump.dmp'", "TABLE", "=EMP"}, "my dump.dmp", "EMP"},
        {{"FILE = 'my dump.dmp' TABLE = EMP"}, "'my dump.dmp' TABLE = EMP", ""},
    };
    for (const auto& c : cases) {
        parsed p(c.args);
        EXPECT_EQ(p.rc, RTN_OK) << c.args[0] << p.err;
        EXPECT_STREQ(p.opt.dump_file, c.dump_file) << c.args[0];
        // Read for runs without TABLE too: the first slot then exists and holds an empty name.
        EXPECT_STREQ(p.opt.selected_tables[0].name, c.table) << c.args[0];
    }
}

// Paths keep the bytes the console delivered, since a conversion would lose characters Shift-JIS
// lacks. Table, owner and column names are stored in Shift-JIS whatever the console.
TEST(KeywordParser, PathsStayAsGivenAndNamesGoToShiftJis)
{
    // Characters outside code page 932 in paths, from a UTF-8 console.
    std::string dump = "/tmp/한국/😀.dmp";
    std::string out = "/tmp/출력 😀.csv";
    parsed p({"FILE=" + dump, "OUT_FILE=" + out, "LOB_FILE_DIRECTORY=/tmp/ø", "TABLE=表.社員", "OWNER=表",
              "LOB_COLUMN_NAME=写真"},
             UTF8_CONSOLE);
    ASSERT_EQ(p.rc, RTN_OK) << p.err;
    EXPECT_EQ(p.opt.dump_file, dump);
    EXPECT_EQ(p.opt.out_file, out);
    EXPECT_STREQ(p.opt.lob_file_directory, "/tmp/ø");
    EXPECT_EQ(std::string(p.opt.selected_tables[0].name), utf8_to_sjis("社員"));
    EXPECT_EQ(std::string(p.opt.selected_tables[0].owner), utf8_to_sjis("表"));
    EXPECT_EQ(std::string(p.opt.lob_column_name), utf8_to_sjis("写真"));

    // A Shift-JIS console types Shift-JIS: everything stays as typed.
    parsed q({"FILE=/tmp/表.dmp", "TABLE=社員"});
    // The second byte of 表 is 0x5C, the code of a backslash, so this also shows that the path is
    // not cut or changed at that byte.
    EXPECT_EQ(std::string(q.opt.dump_file), utf8_to_sjis("/tmp/表.dmp"));
    EXPECT_EQ(std::string(q.opt.selected_tables[0].name), utf8_to_sjis("社員"));

    // A refused value is shown exactly, whatever it holds.
    parsed r({"FILE=x", "LIST=😀"}, UTF8_CONSOLE);
    EXPECT_EQ(r.err, "ERROR: 引数LISTの値(😀)が不正です。指定できる値: Y|YES|N|NO\n");
}

// The whole error output is compared, so a run must print exactly one message, the one for its
// first fault.
TEST(KeywordParser, Failures)
{
    // An empty value is missing when bare (LIST=) but given when quoted (BOM=''), which then fails
    // the check against the permitted words. For TABLE the owner is split off first, so the
    // message shows the 129 letters without ".T". The last case fails on total length before any
    // FILE value is measured: 37 arguments of 905 bytes with 36 separators make 33521.
    struct {
        std::vector<std::string> args;
        int rc;
        std::string err;
    } cases[] = {
        {{"TABLE=T"}, RTN_INVALID, "ERROR: 引数FILEが指定されていません。\n"},
        // A keyword without its value.
        {{"HELP"}, RTN_INVALID, "ERROR: 引数(HELP)の値が指定されていません。\n"},
        {{"FILE=x", "LIST"}, RTN_INVALID, "ERROR: 引数(LIST)の値が指定されていません。\n"},
        {{"FILE=x", "LIST="}, RTN_INVALID, "ERROR: 引数(LIST)の値が指定されていません。\n"},
        {{"FILE=x", "LIST=", "TABLE=T"}, RTN_INVALID, "ERROR: 引数(LIST)の値が指定されていません。\n"},
        {{"FILE="}, RTN_INVALID, "ERROR: 引数(FILE)の値が指定されていません。\n"},
        {{"FILE=x", "OWNER", "="}, RTN_INVALID, "ERROR: 引数(OWNER)の値が指定されていません。\n"},
        // Keywords with a fixed set of values take nothing else.
        {{"FILE=x", "OUT_FORMAT=POSTGRES"}, RTN_INVALID,
         "ERROR: 引数OUT_FORMATの値(POSTGRES)が不正です。指定できる値: CSV|TSV|ORACLE|MYSQL|POSTGRESQL|XLSX\n"},
        {{"FILE=x", "OUT_FORMAT=XLS"}, RTN_INVALID,
         "ERROR: 引数OUT_FORMATの値(XLS)が不正です。指定できる値: CSV|TSV|ORACLE|MYSQL|POSTGRESQL|XLSX\n"},
        {{"FILE=x", "OUT_CHARSET=LATIN1"}, RTN_INVALID,
         "ERROR: 引数OUT_CHARSETの値(LATIN1)が不正です。指定できる値: SJIS|EUC|UTF8\n"},
        {{"FILE=x", "DATE_FORMAT=9"}, RTN_INVALID, "ERROR: 引数DATE_FORMATの値(9)が不正です。指定できる値: 0|1|2|3\n"},
        {{"FILE=x", "DELIMITER=';'"}, RTN_INVALID, "ERROR: 引数DELIMITERの値(;)が不正です。指定できる値: TAB|COMMA\n"},
        {{"FILE=x", "HEADER=0"}, RTN_INVALID, "ERROR: 引数HEADERの値(0)が不正です。指定できる値: Y|YES|N|NO\n"},
        {{"FILE=x", "BOM=''"}, RTN_INVALID, "ERROR: 引数BOMの値()が不正です。指定できる値: Y|YES|N|NO\n"},
        {{"FILE=x", "COLOR=red"}, RTN_INVALID, "ERROR: 引数(COLOR)が不正です。\n"},
        {{"FILE", "x.dmp"}, RTN_INVALID, "ERROR: 引数のキー項目名の次がイコールではありません。(x.dmp)\n"},
        {{"FILE=x", "=y"}, RTN_INVALID, "ERROR: 引数(=)が不正です。\n"},
        {{"FILE=" + std::string(257, 'f')}, RTN_OVERFLOW,
         "ERROR: 引数FILEの値(" + std::string(257, 'f') + ")の長さが制限(256)を超えています。\n"},
        {{"FILE=x", "OWNER=" + std::string(129, 'O')}, RTN_OVERFLOW,
         "ERROR: 引数OWNERの値(" + std::string(129, 'O') + ")の長さが制限(128)を超えています。\n"},
        {{"FILE=x", "TABLE=" + std::string(129, 'S') + ".T"}, RTN_OVERFLOW,
         "ERROR: 引数TABLEの値(" + std::string(129, 'S') + ")の長さが制限(128)を超えています。\n"},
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

// The counterpart of the overflow cases. FILE takes 256 bytes and OWNER 128, with one more
// refused; NEWLINE_CHAR takes 79 and LOB_FILE_DIRECTORY 255, and are refused at 80 and 256.
TEST(KeywordParser, LimitsAcceptTheirOwnLength)
{
    parsed p({"FILE=" + std::string(256, 'f'), "OWNER=" + std::string(128, 'O'),
              "NEWLINE_CHAR=" + std::string(79, 'n'), "LOB_FILE_DIRECTORY=" + std::string(255, 'd')});
    EXPECT_EQ(p.rc, RTN_OK) << p.err;
    // Shows that the longest owner is stored whole, not shortened to make room for a terminator.
    EXPECT_EQ(std::string(p.opt.selected_tables[0].owner), std::string(128, 'O'));
}

// Help is given without FILE, whatever the value of HELP, and whether an unknown keyword stands
// before or after it. The bare word HELP is no such request: it fails as a keyword without a
// value.
TEST(KeywordParser, HelpAndVersionEndParsingWithTheirOwnResult)
{
    EXPECT_EQ(parsed({"HELP=Y"}).rc, KEYWORDS_HELP);
    EXPECT_EQ(parsed({"FILE=x", "help=anything", "BOGUS=1"}).rc, KEYWORDS_HELP);
    EXPECT_EQ(parsed({"--help"}).rc, KEYWORDS_HELP);
    EXPECT_EQ(parsed({"BOGUS=1", "-h"}).rc, KEYWORDS_HELP);
    EXPECT_EQ(parsed({"--version"}).rc, KEYWORDS_VERSION);
}

// OUT_FORMAT=TSV sets the delimiter to a tab, so a DELIMITER before it is overridden and one after
// it wins. Going from MYSQL back to CSV resets the output method but leaves dialect 5 in place.
// With ALL=Y, delimited formats give method 10, while SQL stays at 2 and a workbook at 1 in either
// order.
TEST(KeywordParser, DelimiterAndOutFormatOrdering)
{
    struct {
        std::vector<std::string> args;
        char delimiter;
        // The expected methods and dialects are plain numbers, so renumbering the constants behind
        // them fails here.
        int out_method;
        int dialect;
    } cases[] = {
        {{}, ',', 0, 0},
        {{"DELIMITER=TAB"}, '\t', 0, 0},
        {{"DELIMITER=tab"}, '\t', 0, 0},
        {{"DELIMITER=COMMA"}, ',', 0, 0},
        {{"OUT_FORMAT=TSV"}, '\t', 0, 0},
        {{"OUT_FORMAT=TSV", "DELIMITER=TAB"}, '\t', 0, 0},
        {{"DELIMITER=COMMA", "OUT_FORMAT=TSV"}, '\t', 0, 0},
        {{"OUT_FORMAT=TSV", "DELIMITER=COMMA"}, ',', 0, 0},
        {{"OUT_FORMAT=mysql"}, ',', 2, 5},
        {{"OUT_FORMAT=POSTGRESQL"}, ',', 2, 4},
        {{"OUT_FORMAT=ORACLE"}, ',', 2, 0},
        {{"OUT_FORMAT=MYSQL", "OUT_FORMAT=CSV"}, ',', 0, 5},
        // Delimited text after ALL=Y stays one file per table; SQL goes to one output.
        {{"ALL=Y", "OUT_FORMAT=CSV"}, ',', 10, 0},
        {{"ALL=Y", "OUT_FORMAT=TSV"}, '\t', 10, 0},
        {{"ALL=Y", "OUT_FORMAT=POSTGRESQL"}, ',', 2, 4},
        {{"OUT_FORMAT=POSTGRESQL", "ALL=Y"}, ',', 2, 4},
        {{"ALL=Y", "ALL=N"}, ',', 0, 0},
        // A workbook holds every table of ALL=Y, whichever comes first.
        {{"OUT_FORMAT=XLSX"}, ',', 1, 0},
        {{"ALL=Y", "OUT_FORMAT=XLSX"}, ',', 1, 0},
        {{"OUT_FORMAT=xlsx", "ALL=Y"}, ',', 1, 0},
    };
    for (const auto& c : cases) {
        // A run without FILE is refused, so the tables leave it out and it is put in front here.
        std::vector<std::string> args{"FILE=x"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        parsed p(args);
        ASSERT_EQ(p.rc, RTN_OK);
        // The case without extra arguments needs its own label because front() on an empty vector
        // is undefined.
        std::string label = c.args.empty() ? "(none)" : c.args.front() + " ...";
        EXPECT_EQ(p.opt.delimiter, c.delimiter) << label;
        EXPECT_EQ(p.opt.out_method, c.out_method) << label;
        EXPECT_EQ(p.opt.sql_dialect, c.dialect) << label;
    }
}

// Values are matched in any case (utf8, n) and each keyword lands in its own field. For
// DEBUG_TABLE and DEBUG_TEST the test shows no more than that they are accepted.
TEST(KeywordParser, SimpleKeywords)
{
    parsed p({"FILE=x", "OUT_CHARSET=utf8", "DATE_FORMAT=2", "HEADER=n", "DEBUG=Y", "NEWLINE_CHAR=''",
              "LOB_COLUMN_NAME=PIC", "LOB_FILE_EXTENSION=jpg", "DEBUG_TABLE=T", "DEBUG_TEST=1"});
    ASSERT_EQ(p.rc, RTN_OK);
    EXPECT_EQ(p.opt.out_charset, CS_UTF8);
    EXPECT_EQ(p.opt.date_format, 2);
    EXPECT_EQ(p.opt.is_header, FLAG_NO);
    EXPECT_EQ(p.opt.is_debug, 1);
    // A quoted empty value is legal for this keyword and is stored as the single byte 0x7F, not as
    // an empty string.
    EXPECT_STREQ(p.opt.newline_char, "\x7f");
    // No argument chooses a mode directly; it follows from the LOB keywords.
    EXPECT_EQ(p.opt.out_mode, OUT_MODE_LOB_FILES);
    EXPECT_STREQ(p.opt.lob_column_name, "PIC");
    EXPECT_STREQ(p.opt.lob_file_extension, "jpg");

    // ALL=Y changes two fields, the mode and the output method, and code that resets one has to
    // keep the other in step.
    parsed r({"FILE=x", "ALL=y"});
    EXPECT_EQ(r.opt.out_mode, OUT_MODE_ALL);
    EXPECT_EQ(r.opt.out_method, OUT_METHOD_TEXT_PER_TABLE);
}

// Rows that leave out HEADER or BOM also pin the defaults: a header and no byte order mark. With
// no table or mode chosen, the mode is OUT_MODE_FIRST, which is also where LIST=Yes followed by
// LIST=no ends.
TEST(KeywordParser, YesNoWordsInAnyCase)
{
    struct {
        std::vector<std::string> args;
        int out_mode;
        int is_header;
        int is_bom;
    } cases[] = {
        {{"LIST=Y"}, OUT_MODE_LIST, FLAG_YES, FLAG_NO},
        {{"LIST=yes"}, OUT_MODE_LIST, FLAG_YES, FLAG_NO},
        {{"LIST=Yes", "LIST=no"}, OUT_MODE_FIRST, FLAG_YES, FLAG_NO},
        // LIST=N and ALL=N give back what was chosen before them.
        {{"TABLE=EMP", "LIST=Y", "LIST=N"}, OUT_MODE_TABLE, FLAG_YES, FLAG_NO},
        {{"TABLE=EMP", "LIST=n", "ALL=NO"}, OUT_MODE_TABLE, FLAG_YES, FLAG_NO},
        {{"HEADER=NO", "BOM=yes"}, OUT_MODE_FIRST, FLAG_NO, FLAG_YES},
        {{"HEADER=y", "BOM=N"}, OUT_MODE_FIRST, FLAG_YES, FLAG_NO},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"FILE=x"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        parsed p(args);
        ASSERT_EQ(p.rc, RTN_OK) << p.err;
        EXPECT_EQ(p.opt.out_mode, c.out_mode) << c.args.back();
        EXPECT_EQ(p.opt.is_header, c.is_header) << c.args.back();
        EXPECT_EQ(p.opt.is_bom, c.is_bom) << c.args.back();
    }
}

// A number in the value switches debugging on, alone, signed or as a range; "x", "x-" and an empty
// value leave it off. Only the flag is compared, so a case may be refused by the parser and still
// pass.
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

// A full stop splits owner from table only when something follows it, so "SCOTT." is a table name
// as a whole. OWNER beats the owner inside TABLE in both orders. Of two TABLE arguments the later
// one gives the name, but the first owner stays: A.X and then B.Y select A and Y.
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
        // A repeated TABLE reuses the one slot instead of adding a second selection.
        EXPECT_EQ(p.opt.selected_table_ct, 1);
        EXPECT_EQ(p.opt.out_mode, OUT_MODE_TABLE);
    }
}

// A list of numbers is cut at its commas into one selection each, while "P1,P2" stays a single
// name with number -1. The stored name gets a leading plus sign in both forms.
TEST(KeywordParser, Partitions)
{
    parsed p({"FILE=x", "TABLE=S.SALES", "PARTITION=1,3"});
    ASSERT_EQ(p.rc, RTN_OK);
    ASSERT_EQ(p.opt.selected_partition_ct, 2);
    EXPECT_STREQ(p.opt.selected_partitions[0].name, "+1");
    EXPECT_STREQ(p.opt.selected_partitions[1].name, "+3");
    EXPECT_EQ(p.opt.selected_partitions[1].number, 3);
    // Each selection carries the table chosen before PARTITION was read.
    EXPECT_STREQ(p.opt.selected_partitions[1].table, "SALES");
    EXPECT_EQ(p.opt.select_mode, SELECT_PARTITION);
    EXPECT_EQ(p.opt.out_mode, OUT_MODE_TABLE);

    parsed q({"FILE=x", "TABLE=SALES", "PARTITION=P1,P2"});
    ASSERT_EQ(q.opt.selected_partition_ct, 1);
    EXPECT_STREQ(q.opt.selected_partitions[0].name, "+P1,P2");
    EXPECT_EQ(q.opt.selected_partitions[0].number, -1);

    // With the order reversed the table name stays empty: a later TABLE does not fill in
    // selections already made.
    parsed before({"FILE=x", "PARTITION=P1", "TABLE=SALES"});
    EXPECT_STREQ(before.opt.selected_partitions[0].table, "");

    parsed quoted({"FILE=x", "PARTITION='1,2'"});
    EXPECT_EQ(quoted.opt.selected_partition_ct, 2);

    parsed longname({"FILE=x", "PARTITION=" + std::string(129, 'P')});
    EXPECT_EQ(longname.rc, RTN_OVERFLOW);

    // The list grows to the limit; one more is refused.
    std::string numbers = "1";
    // Builds "1,2,3" and so on up to MAX_SELECTIONS, so entry i must hold number i + 1, which the
    // check of the last entry uses.
    for (int i = 2; i <= MAX_SELECTIONS; ++i) numbers += "," + std::to_string(i);
    parsed most({"FILE=x", "TABLE=SALES", "PARTITION=" + numbers});
    ASSERT_EQ(most.rc, RTN_OK);
    ASSERT_EQ(most.opt.selected_partition_ct, MAX_SELECTIONS);
    EXPECT_EQ(most.opt.selected_partitions[MAX_SELECTIONS - 1].number, MAX_SELECTIONS);
    EXPECT_STREQ(most.opt.selected_partitions[MAX_SELECTIONS - 1].table, "SALES");
    parsed too_many({"FILE=x", "PARTITION=" + numbers + ",1001"});
    EXPECT_EQ(too_many.rc, RTN_OVERFLOW);
}

// Leading blanks and a sign are accepted, reading stops at the first character that is no digit ("
// -7x" gives -7), and text without digits gives 0. A number too large is held at 2147483647
// instead of wrapping.
TEST(KeywordParser, Numbers)
{
    struct {
        const char* text;
        long long n;
    } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"99999999999999999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(keyword_number(c.text), c.n) << c.text;
}

// Calls the parser directly because parsed asks for the loud voice. The unknown keyword must still
// be refused; only the message is held back.
TEST(KeywordParser, QuietVoiceWritesNothing)
{
    option opt;
    option_setup(&opt);
    const char* argv[] = {"Quillon", "BOGUS=1"};
    FILE* f = std::tmpfile();
    EXPECT_EQ(keywords_parse(&opt, 2, argv, KEYWORDS_QUIET, f), RTN_INVALID);
    // The file starts empty, so a position of 0 means that nothing was written to it.
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    option_teardown(&opt);
}

// Both switches are off by default, ignore case and follow the last argument given, so DDL=N takes
// back an earlier DDL=Y.
TEST(KeywordParser, ScriptKeywordsDdlAndLob)
{
    struct {
        std::vector<std::string> args;
        bool ddl;
        bool lob_inline;
    } cases[] = {
        {{}, false, false},
        {{"DDL=Y", "LOB=INLINE"}, true, true},
        {{"ddl=yes", "lob=inline"}, true, true},
        {{"DDL=N", "LOB=NONE"}, false, false},
        {{"DDL=Y", "DDL=N", "LOB=INLINE", "LOB=NONE"}, false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"FILE=x"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        parsed p(args);
        ASSERT_EQ(p.rc, RTN_OK);
        EXPECT_EQ(p.opt.sql_ddl, c.ddl);
        EXPECT_EQ(p.opt.lob_inline, c.lob_inline);
    }
}
