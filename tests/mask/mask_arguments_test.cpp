/*
 * Runs the masking tool's argument parser over whole command lines and checks its return code, the
 * settings it fills and the exact Japanese error text. Most tests are tables of cases fed through
 * `parsed`, which takes UTF-8 arguments to Shift-JIS, parses them and brings the captured messages
 * back to UTF-8. The rule grammar test calls the rule parser directly instead, and the test of
 * refused mask characters builds its own argument vector, because its values are already Shift-JIS
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "mask/mask_arguments.h"

namespace {

// One parser run over UTF-8 arguments taken to Shift-JIS, as the entry does.
struct parsed {
    option opt{};
    mask_settings ms;
    int rc = 0;
    std::string err;  // standard-error text, back in UTF-8

    explicit parsed(const std::vector<std::string>& args)
    {
        mask_option_setup(&opt);
        mask_settings_init(&ms);
        std::vector<std::string> sjis{"quilmask"};
        for (const auto& a : args) sjis.push_back(utf8_to_sjis(a));
        // argv points into the strings of sjis, so sjis must be complete first: a later push_back
        // could move the strings and leave these pointers dangling.
        std::vector<const char*> argv;
        for (const auto& a : sjis) argv.push_back(a.c_str());
        // The setting is process-wide and outlives this object. It has to come before the parse,
        // because the captured bytes are decoded as Shift-JIS below.
        setenv("LC_ALL", "ja_JP.SJIS", 1);  // messages stay Shift-JIS
        FILE* f = std::tmpfile();
        rc = mask_parse_arguments(&opt, &ms, static_cast<int>(argv.size()), argv.data(), f);
        // A stream that was written must be repositioned before it is read, and the messages start
        // at its beginning.
        std::rewind(f);
        std::string bytes;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
        // Converted only once every chunk is joined, since a two-byte character may straddle the
        // end of a 4096-byte read.
        err = sjis_to_utf8(bytes);
    }
    // Pairs with the setup in the constructor, so a test that leaves early at a failed ASSERT
    // still releases the options.
    ~parsed() { option_teardown(&opt); }
};

std::string bytes_of(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

}  // namespace

TEST(MaskArguments, RuleGrammar)
{
    // The first colon ends the table name, so T:C:D gives column C:D. After "@" stands a method, a
    // date form, or both joined by a dot; a date form alone, as in BORN@dd, means MASK_FILL. An
    // unknown word after a method and dot is dropped (RANDOM.XYZ gives FORM_NONE), while an
    // unknown word directly after "@" is refused, as the next test shows.
    struct {
        const char* value;
        const char* table;
        const char* column;
        int method;
        int form;
    } cases[] = {
        {"ADDR", "", "ADDR", MASK_FILL, FORM_NONE},
        {"EMP:NAME", "EMP", "NAME", MASK_FILL, FORM_NONE},
        {"EMP:NAME@STEP", "EMP", "NAME", MASK_STEP, FORM_NONE},
        {"emp:name@random", "emp", "name", MASK_RANDOM, FORM_NONE},
        {"EMP:NAME@RANDOM.", "EMP", "NAME", MASK_RANDOM, FORM_NONE},
        {"EMP:NAME@first", "EMP", "NAME", MASK_FIRST, FORM_NONE},
        {"EMP:BORN@RANDOM.YYYYMMDD", "EMP", "BORN", MASK_RANDOM, FORM_YYYYMMDD},
        {"EMP:BORN@YYMM", "EMP", "BORN", MASK_FILL, FORM_YYMM},
        {"BORN@dd", "", "BORN", MASK_FILL, FORM_DD},
        {"BORN@FILL.yyyy", "", "BORN", MASK_FILL, FORM_YYYY},
        {"A@RANDOM.XYZ", "", "A", MASK_RANDOM, FORM_NONE},
        {"A@", "", "A", MASK_FILL, FORM_NONE},
        {"A.B@STEP", "", "A.B", MASK_STEP, FORM_NONE},
        {"T:C:D", "T", "C:D", MASK_FILL, FORM_NONE},
        // "表" is 0x95 0x5C and "ァ" 0x83 0x40: a second byte "@" is no separator
        {"表ァ:名前ァ@STEP", "表ァ", "名前ァ", MASK_STEP, FORM_NONE},
        {"\x81\x40:C", "\x81\x40", "C", MASK_FILL, FORM_NONE},
    };
    for (const auto& c : cases) {
        // The last case is already Shift-JIS (an ideographic blank): pass it through unconverted.
        bool raw = static_cast<unsigned char>(c.value[0]) == 0x81;
        // 0x81 is a continuation byte in UTF-8, so no case written in UTF-8 can start with it and
        // be taken for raw.
        std::string value = raw ? c.value : utf8_to_sjis(c.value);
        mask_settings ms;
        mask_settings_init(&ms);
        std::string message;
        ASSERT_EQ(mask_parse_rule(value, &ms, &message), RTN_OK) << c.value << sjis_to_utf8(message);
        // Fatal, because the checks below read rules[0], which would not exist if no rule had been
        // stored.
        ASSERT_EQ(ms.rules.size(), 1u);
        const mask_rule& r = ms.rules[0];
        EXPECT_EQ(std::string(r.table), raw ? std::string(c.table) : utf8_to_sjis(c.table)) << c.value;
        EXPECT_EQ(std::string(r.column), utf8_to_sjis(c.column)) << c.value;
        EXPECT_EQ(r.method, c.method) << c.value;
        EXPECT_EQ(r.date_form, c.form) << c.value;
    }
}

TEST(MaskArguments, RuleRefusals)
{
    const std::string c128(128, 'c');
    struct {
        std::string value;
        int rc;
        std::string err;
    } cases[] = {
        {"A@XYZ", RTN_INVALID, "ERROR: 引数OBJECTの値(XYZ)が不正です。\n"},
        {"A@XYZ.YYMM", RTN_INVALID, "ERROR: 引数OBJECTの値(XYZ)が不正です。\n"},
        {"TBL:@FILL", RTN_INVALID, "ERROR: 引数OBJECTの値(TBL:@FILL)が不正です。\n"},
        {"''", RTN_INVALID, "ERROR: 引数OBJECTの値()が不正です。\n"},
        {"A@email", RTN_INVALID, "ERROR: 引数の情報種別(email)はバージョン(4.5.0.0)ではサポート外となりました。\n"},
        {"A@RANDOM.TELNO", RTN_INVALID, "ERROR: 引数の情報種別(TELNO)はバージョン(4.5.0.0)ではサポート外となりました。\n"},
        {c128 + "c", RTN_OVERFLOW, "ERROR: 引数OBJECTの値の長さが制限(128)を超えています。\n"},
        {"T:" + c128 + "c", RTN_OVERFLOW, "ERROR: 引数OBJECTの値(T:" + c128 + "c)の長さが制限(128)を超えています。\n"},
        {c128 + "t:C", RTN_OVERFLOW, "ERROR: 引数OBJECTの値(" + c128 + "t:C)の長さが制限(128)を超えています。\n"},
    };
    for (const auto& c : cases) {
        parsed p({"FILE=x", "OBJECT=" + c.value});
        EXPECT_EQ(p.rc, c.rc) << c.value;
        EXPECT_EQ(p.err, c.err) << c.value;
        // The only OBJECT on the line was refused, so no half-filled rule may remain.
        EXPECT_TRUE(p.ms.rules.empty());
    }
    // The boundary itself is accepted; EMAIL as a column name is only a name.
    parsed ok({"FILE=x", "OBJECT=" + c128, "OBJECT=T:" + c128 + "@FILL", "OBJECT=EMAIL"});
    EXPECT_EQ(ok.rc, RTN_OK) << ok.err;
    // The limit of 128 bytes applies to the table and column names separately, not to the value:
    // "T:" + 128 bytes + "@FILL" is 135 bytes long and still accepted.
    EXPECT_EQ(ok.ms.rules.size(), 3u);
}

TEST(MaskArguments, TheThousandFirstRuleIsRefused)
{
    std::vector<std::string> args{"FILE=x"};
    for (int i = 0; i < 1000; ++i) args.push_back("OBJECT=C" + std::to_string(i));
    parsed full(args);
    EXPECT_EQ(full.rc, RTN_OK);
    EXPECT_EQ(full.ms.rules.size(), 1000u);
    // Rules keep the order of the command line, so the thousandth, at index 999, is C999.
    EXPECT_STREQ(full.ms.rules[999].column, "C999");

    args.push_back("OBJECT=ONE_TOO_MANY");
    parsed over(args);
    EXPECT_EQ(over.rc, RTN_OVERFLOW);
    EXPECT_EQ(over.err, "ERROR: 引数OBJECTの数が制限値(1000)を超えました。\n");
}

TEST(MaskArguments, KeywordsAliasesAndTheirValues)
{
    // Keywords match in either case, and single or double quotes around a value are removed.
    // MASK_CHAR1, MASK_CHAR2 and MASK_LOB_CHAR set the single-byte, multi-byte and BLOB masks.
    // DEBUG_TABLE and DEBUG_TEST are accepted but do not switch is_debug on.
    parsed p({"file='/d/in.dmp'", "OUT_FILE=\"/d/out.dmp\"", "MASK_CHAR1=#", "MASK_CHAR2=■", "MASK_LOB_CHAR=0x1a7",
              "MASK_DATE=2023-4-5", "DEBUG_TABLE=X", "DEBUG_TEST=1", "OBJECT=A", "OBJECT=B:C@RANDOM"});
    ASSERT_EQ(p.rc, RTN_OK) << p.err;
    EXPECT_STREQ(p.opt.dump_file, "/d/in.dmp");
    EXPECT_STREQ(p.opt.out_file, "/d/out.dmp");
    EXPECT_EQ(p.opt.out_mode, MASK_OUT_RUN);
    EXPECT_EQ(p.opt.is_debug, 0);
    EXPECT_EQ(p.ms.mask_char, '#');
    // "■" in each encoding
    EXPECT_EQ(bytes_of(p.ms.mask_mb_sjis, 2), "\x81\xA1");
    EXPECT_EQ(bytes_of(p.ms.mask_mb_euc, 2), "\xA2\xA3");
    EXPECT_EQ(bytes_of(p.ms.mask_mb_utf8, 3), "\xE2\x96\xA0");
    EXPECT_EQ(bytes_of(p.ms.mask_mb_utf16, 2), "\x25\xA0");
    // Not a form of "■" but U+FF65, the half-width katakana middle dot.
    EXPECT_EQ(bytes_of(p.ms.mask_kana_utf8, 3), "\xEF\xBD\xA5");
    // Only the low byte of the hexadecimal value is kept: 0x1A7 becomes 0xA7.
    EXPECT_EQ(p.ms.mask_blob_byte, 0xA7);
    EXPECT_EQ(p.ms.fill_year * 10000 + p.ms.fill_month * 100 + p.ms.fill_day, 20230405);
    EXPECT_EQ(p.ms.rules.size(), 2u);

    // A later LIST overrides an earlier one. DEBUG_ROW=x-5 turns debugging on although it starts
    // with a letter, while DEBUG_ROW=x, which has no digit, leaves it off.
    struct {
        std::vector<std::string> args;
        int out_mode;
        int is_debug;
    } modes[] = {
        {{"LIST=y"}, MASK_OUT_LIST, 0},
        {{"LIST=Y", "LIST=N"}, MASK_OUT_RUN, 0},
        {{"DEBUG_ARG=Y"}, MASK_OUT_RUN_FILE, 0},
        {{"DEBUG_ARG=N"}, MASK_OUT_RUN, 0},
        {{"DEBUG=y"}, MASK_OUT_RUN, 1},
        {{"DEBUG=N"}, MASK_OUT_RUN, 0},
        {{"DEBUG_ROW=12"}, MASK_OUT_RUN, 1},
        {{"DEBUG_ROW=x-5"}, MASK_OUT_RUN, 1},
        {{"DEBUG_ROW=x"}, MASK_OUT_RUN, 0},
    };
    for (const auto& m : modes) {
        std::vector<std::string> args{"FILE=x"};
        args.insert(args.end(), m.args.begin(), m.args.end());
        parsed q(args);
        EXPECT_EQ(q.rc, RTN_OK);
        EXPECT_EQ(q.opt.out_mode, m.out_mode) << m.args[0];
        EXPECT_EQ(q.opt.is_debug, m.is_debug) << m.args[0];
    }
}

TEST(MaskArguments, MaskCharactersOfTheWrongLengthAreIgnoredAndBrokenOnesRefused)
{
    // Two bytes for MASK_CHAR, one or four for MASK_MB_CHAR: ignored, and the next keyword is still read.
    parsed ignored({"MASK_CHAR=##", "MASK_MB_CHAR=a", "MASK_MB_CHAR=abcd", "MASK_BLOB_BYTE=zz", "FILE=x"});
    EXPECT_EQ(ignored.rc, RTN_OK);
    // The initial masks survive the ignored values: '*' and "●", which is E2 97 8F in UTF-8.
    EXPECT_EQ(ignored.ms.mask_char, '*');
    EXPECT_EQ(bytes_of(ignored.ms.mask_mb_utf8, 3), "\xE2\x97\x8F");
    EXPECT_EQ(ignored.ms.mask_blob_byte, 0);

    // Characters that are no single character in EUC-JP, UTF-8 or UTF-16 would leave text
    // unmasked or broken: "×" is 2 bytes in UTF-8, "" (0xF0 0x40) has no EUC-JP form, "AB"
    // is two characters, a half-width kana MASK_CHAR is no character in UTF-8.
    struct {
        std::string keyword;
        // A hex escape takes in every hex digit after it, so the table writes "\x81\x9C" "A" as
        // two literals to keep the A a separate character.
        std::string value;  // Shift-JIS
        // Left empty where only the refusal and the presence of some message are checked.
        std::string err;
    } refused[] = {
        {"MASK_MB_CHAR", "\x81\x7E", "ERROR: 引数MASK_MB_CHARの値(×)はEUC-JP、UTF-8、UTF-16の1文字にならないためマスク文字に使えません。\n"},
        {"MASK_MB_CHAR", "AB", "ERROR: 引数MASK_MB_CHARの値(AB)はEUC-JP、UTF-8、UTF-16の1文字にならないためマスク文字に使えません。\n"},
        {"MASK_CHAR2", "\xF0\x40", ""},
        {"MASK_MB_CHAR", "\x81\x9C" "A", ""},
        {"MASK_CHAR", "\xB1", "ERROR: 引数MASK_CHARの値(ｱ)はASCII文字ではありません。\n"},
    };
    for (const auto& r : refused) {
        // `parsed` would convert these bytes as if they were UTF-8, so its steps are repeated here
        // without the conversion.
        std::string arg = r.keyword + "=" + r.value;
        const char* argv[] = {"quilmask", "FILE=x", arg.c_str()};
        option opt{};
        option_setup(&opt);
        mask_settings ms;
        mask_settings_init(&ms);
        setenv("LC_ALL", "ja_JP.SJIS", 1);
        FILE* f = std::tmpfile();
        int rc = mask_parse_arguments(&opt, &ms, 3, argv, f);
        std::rewind(f);
        char buf[512] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        option_teardown(&opt);
        EXPECT_EQ(rc, RTN_INVALID) << r.keyword;
        if (!r.err.empty()) {
            EXPECT_EQ(sjis_to_utf8(std::string(buf, n)), r.err);
        }
        EXPECT_NE(n, 0u);
        // A refused value must leave the earlier mask whole: 0x81 0x9C is "●" in Shift-JIS.
        EXPECT_EQ(bytes_of(ms.mask_mb_sjis, 2), "\x81\x9C");
        EXPECT_EQ(ms.mask_char, '*');
    }
}

TEST(MaskArguments, FillDates)
{
    // Years run from 1000 to 9999 and the day must exist: 2000/02/29 passes, 1900/02/29 does not,
    // as 1900 was no leap year. Eight digits need no separators, and letters can serve as
    // separators (d2024m4d5). Text after the day is passed over in 9999.12.31T23:59, but the very
    // long tail of the last case is refused.
    struct {
        const char* value;
        int date;  // 0: refused
    } cases[] = {
        {"20240229", 20240229}, {"20230229", 0},          {"2023/4/31", 0},         {"2023-4-5", 20230405},
        {"2000/02/29", 20000229}, {"1900/02/29", 0},      {"0999/01/01", 0},        {"10000101", 10000101},
        {"9999.12.31T23:59", 99991231}, {"20241301", 0},  {"2024/4", 0},
        {"2024_04_00", 0},        {"d2024m4d5", 20240405}, {"2024/4/5/1234567890123456789012345678901234", 0},
    };
    for (const auto& c : cases) {
        parsed p({"FILE=x", std::string("MASK_DATE=") + c.value});
        if (c.date == 0) {
            EXPECT_EQ(p.rc, RTN_INVALID) << c.value;
            EXPECT_EQ(p.err, std::string("ERROR: 引数MASK_DATEの値(") + c.value + ")が不正です。\n");
        } else {
            EXPECT_EQ(p.rc, RTN_OK) << c.value << p.err;
            EXPECT_EQ(p.ms.fill_year * 10000 + p.ms.fill_month * 100 + p.ms.fill_day, c.date) << c.value;
        }
    }
}

TEST(MaskArguments, CommandLineRefusals)
{
    // One byte over the limit of 256 for either path.
    const std::string long_path(257, 'p');
    struct {
        std::vector<std::string> args;
        int rc;
        std::string err;
    } cases[] = {
        {{"OBJECT=A"}, RTN_INVALID, "ERROR: 引数FILEが指定されていません。\n"},
        {{"FILE=x", "TABLE=EMP"}, RTN_INVALID, "ERROR: 引数(TABLE)が不正です。\n"},
        {{"FILE=x", "OBJECT="}, RTN_INVALID, "ERROR: 引数(OBJECT)の値が指定されていません。\n"},
        {{"FILE", "x"}, RTN_INVALID, "ERROR: 引数のキー項目名の次がイコールではありません。(x)\n"},
        {{"FILE=" + long_path}, RTN_OVERFLOW, "ERROR: 引数FILEの値(" + long_path + ")の長さが制限(256)を超えています。\n"},
        {{"FILE=x", "OUT_FILE=" + long_path}, RTN_OVERFLOW,
         "ERROR: 引数OUT_FILEの値(" + long_path + ")の長さが制限(256)を超えています。\n"},
        {{"crypto_key=abc", "FILE=x"}, RTN_INVALID, "ERROR: 引数(crypto_key)はバージョン(4.5.0.0)ではサポート外となりました。\n"},
        {{"FILE=x", "RANDOM_LIST1=a"}, RTN_INVALID, "ERROR: 引数(RANDOM_LIST1)はバージョン(4.5.0.0)ではサポート外となりました。\n"},
        // refused on the keyword alone, before any value
        {{"FILE=x", "AUTO_MASK"}, RTN_INVALID, "ERROR: 引数(AUTO_MASK)はバージョン(4.5.0.0)ではサポート外となりました。\n"},
        {{"FILE=x", "MASK_DATE=31/12/2024"}, RTN_INVALID, "ERROR: 引数MASK_DATEの値(31/12/2024)が不正です。\n"},
    };
    for (const auto& c : cases) {
        parsed p(c.args);
        EXPECT_EQ(p.rc, c.rc) << c.args[0];
        EXPECT_EQ(p.err, c.err);
    }
    for (const char* k : {"ERRLOG", "AUTO_MASK_IGNORE", "POSTVIEW", "DELETE_WHERE", "SUBSTITUTE_SPACE"}) {
        parsed p({"FILE=x", std::string(k) + "=1"});
        EXPECT_EQ(p.rc, RTN_INVALID) << k;
    }
    // HELP ends the parse at once, even before FILE
    EXPECT_EQ(parsed({"HELP=Y", "BOGUS=1"}).rc, MASK_ARGS_HELP);
}

TEST(MaskArguments, JoinedArgumentsAreLimitedTo32768Bytes)
{
    // Each argument counts with the blank that follows it.
    std::vector<std::string> args{"FILE=x"};  // 7
    for (int i = 0; i < 8; ++i) args.push_back("DEBUG_TEST=" + std::string(3989, 'd'));  // 8 x 4001
    // The sum is 7 + 8 x 4001 + 753 = 32,768. The program name is not counted, or this line would
    // already be too long.
    args.push_back("DEBUG_TEST=" + std::string(752 - 11, 'd'));  // 753: 32,768 in all
    parsed fits(args);
    EXPECT_EQ(fits.rc, RTN_OK) << fits.err;
    // One more byte makes 32,769, the first length to be refused.
    args.back() += "d";
    parsed over(args);
    EXPECT_EQ(over.rc, RTN_OVERFLOW);
    EXPECT_EQ(over.err, "ERROR: 引数が長すぎます。(32768)\n");
}
