// quilmask over synthetic Data Pump dumps. Each case builds the dump twice, once with the
// values and once with the values as the masks must leave them: the masked copy of the
// first must equal the second byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/codes.h"
#include "run_program.h"
#include "tools/fixture/datapump_rows.h"
#include "tools/fixture/fixture_file.h"

namespace {

struct temp_dir {
    std::string path = temp_folder();
    ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Builds the dump in memory from a description. An error is reported without stopping, and the
// caller then goes on with whatever bytes were produced.
std::string from_description(const std::string& text)
{
    byte_string bytes;
    std::string error;
    EXPECT_EQ(fixture_build_text(text, &bytes, &error), RTN_OK) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Masks `input` with the arguments and compares the result with `expected`.
void expect_masked(const std::string& input, const std::string& expected, std::vector<std::string> args)
{
    temp_dir dir;
    write_file(dir.path + "/in.dmp", input);
    // The files go in front of the caller's rules, so each test passes rules and settings alone.
    args.insert(args.begin(), {"FILE=" + dir.path + "/in.dmp", "OUT_FILE=" + dir.path + "/out.dmp"});
    program_run r = run_program("quilmask", args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard error must be empty, so a warning about a rule that matched no column fails the
    // case too.
    EXPECT_EQ(r.err, "");
    std::string out = read_file(dir.path + "/out.dmp");
    // Both sizes are checked by ASSERT because the search below reads expected at offsets bounded
    // by out.
    ASSERT_EQ(out.size(), input.size());
    ASSERT_EQ(expected.size(), input.size());
    // Ends as the offset of the first differing byte, or as the full size when there is none,
    // which is what the last line tests.
    size_t first = 0;
    while (first < out.size() && out[first] == expected[first]) ++first;
    auto hex = [&](const std::string& b) {
        std::string h;
        char x[4];
        // Shows up to 8 bytes before the difference and 16 from it on. The condition avoids going
        // below zero near the start of the dump.
        for (size_t i = first >= 8 ? first - 8 : 0; i < first + 16 && i < b.size(); ++i) {
            std::snprintf(x, sizeof x, "%02X ", static_cast<unsigned char>(b[i]));
            h += x;
        }
        return h;
    };
    EXPECT_EQ(first, out.size()) << "first difference at " << first << "\n masked   " << hex(out) << "\n expected " << hex(expected);
}

// Each row must give nine values in this column order. The national character set is the same in
// all cases, so charset changes how NAME, CODE and NOTE are stored but not KANA.
std::string people(const std::string& charset, const std::string& rows)
{
    return "dump datapump\ncharset " + charset +
           "\nnchar_charset AL16UTF16\n"
           "table SCOTT.PEOPLE\n"
           "column ID NUMBER\n"
           "column NAME VARCHAR2(40)\n"
           "column CODE CHAR(6)\n"
           "column KANA NVARCHAR2(10)\n"
           "column PAY NUMBER(7, 2)\n"
           "column BORN DATE\n"
           "column SEEN TIMESTAMP\n"
           "column YMD NUMBER(8)\n"
           "column NOTE CLOB\n" +
           rows;
}

pump_fixture_column varchar(const std::string& name) { return {name, 1, 4000, 0, 0}; }

// A row of 300 columns in two pieces, where the value of column 255 starts at the end of the first
// piece and finishes at the start of the second.
pump_fixture_table wide_table(const std::string& split_first, const std::string& split_second,
                              const std::string& first)
{
    pump_fixture_table t;
    t.name = "WIDE";
    for (int i = 1; i <= 300; ++i) t.columns.push_back(varchar("C" + std::to_string(i)));
    std::vector<std::string> one{pump_value(first)};
    for (int i = 2; i <= 254; ++i) one.push_back(pump_value("C" + std::to_string(i)));
    one.push_back(pump_value(split_first));  // column 255, split around the header
    std::vector<std::string> two{pump_value(split_second)};
    for (int i = 256; i <= 300; ++i) two.push_back(pump_value("C" + std::to_string(i)));
    // The row is there twice, so the end of the second piece has to be found correctly for the
    // next row to be read.
    std::string row = pump_row(9, one) + pump_piece(4, two);
    t.rows = row + row + "\xFF";
    return t;
}

// Four rows with different LOBs: one chunk, none, two chunks, and one written out by hand.
pump_fixture_table lob_table(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& single)
{
    pump_fixture_table t;
    t.name = "L";
    t.columns = {{"ID", 2, 22, 0, 0}, {"DOC", 113, 4000, 0, 0}};
    // The hand-written row has 00 10 in front of its LOB, which is 16, and both calls pass 16
    // bytes for it. The strings get explicit lengths, because one of them holds a zero byte.
    t.rows = pump_row(8, {pump_value(pump_small_number(1))}) + pump_lob({a}) +
             pump_row(8, {pump_value(pump_small_number(2))}) + "\xFF" +
             pump_row(8, {pump_value(pump_small_number(3))}) + pump_lob({b, c}) +
             std::string("\x0C\x02", 2) + pump_value(pump_small_number(4)) + std::string("\xFE\x00\x10", 3) + single +
             "\xFF";
    return t;
}

}  // namespace

TEST(MaskDump, FillOnEveryTypeAndCharacterSet)
{
    // Mixes rules with and without a table name, and with and without a method; the expected
    // values show that a missing method fills.
    const char* args[] = {"MASK_DATE=20000301", "OBJECT=PEOPLE:NAME", "OBJECT=CODE", "OBJECT=KANA@FILL",
                          "OBJECT=PAY",         "OBJECT=BORN",        "OBJECT=SEEN", "OBJECT=YMD@FILL.YYYYMMDD",
                          "OBJECT=NOTE"};
    // Masks keep the stored length. In UTF-8 the two-byte Ç becomes the two-byte × and the other
    // letters asterisks; in JA16SJIS the one-byte ｱ becomes one asterisk. Numbers keep sign and
    // point, so -12.5 turns into -99.9, and 0 stays 0. NOTE is filled with two-byte characters in
    // the first two sets and single bytes in WE8MSWIN1252, where "odd" gives three asterisks.
    struct {
        const char* charset;
        std::string rows, masked;
    } cases[] = {
        {"AL32UTF8",
         "row 1 | Çingiz | Bob | 山田 | -12.5 | 2024-01-15 10:20:30 | 2024-01-15 10:20:30.125 | 20240115 | hex:00410042\n"
         "row 2 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL\n",
         "row 1 | ×***** | *** | ●● | -99.9 | 2000-03-01 00:00:00 | 2000-03-01 00:00:00.125 | 20000301 | hex:25CF25CF\n"
         "row 2 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL\n"},
        {"JA16SJIS", "row 7 | あいA | ｱ | x | 5 | 1999-12-31 | 1999-12-31 | 20240115 | ab\n",
         "row 7 | ●●* | * | * | 9 | 2000-03-01 | 2000-03-01 | 20000301 | hex:25CF25CF\n"},
        {"WE8MSWIN1252", "row 7 | café | é | ü | 0 | 1999-12-31 | 1999-12-31 | 20240115 | odd\n",
         "row 7 | **** | * | * | 0 | 2000-03-01 | 2000-03-01 | 20000301 | ***\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        expect_masked(from_description(people(c.charset, c.rows)), from_description(people(c.charset, c.masked)),
                      std::vector<std::string>(std::begin(args), std::end(args)));
    }
}

TEST(MaskDump, ValuesSplitAcrossRowPiecesAndMultiChunkLobs)
{
    // Three hundred bytes are more than a one-byte length can count, so this chunk differs in form
    // from the four-byte one after it.
    std::string big(300, 'x');
    std::string input = pump_fixture_dump({wide_table("C2", "55", "C1"), lob_table("0123456789abcdef", big, "bbbb",
                                                                                    "single chunk 16B")});
    std::string filled = std::string(300, '\xFF');
    // C255 is stored as "C2" and "55", and both parts must be masked. The columns around it keep
    // their values, and the LOB bytes become FF, with no setting given for them.
    std::string expected = pump_fixture_dump(
        {wide_table("**", "**", "**"),
         lob_table(std::string(16, '\xFF'), filled, std::string(4, '\xFF'), std::string(16, '\xFF'))});
    expect_masked(input, expected, {"OBJECT=C1", "OBJECT=WIDE:C255", "OBJECT=L:DOC"});
}

TEST(MaskDump, RulesThatCannotBeKeptFailTheRunAndLeaveNoOutput)
{
    pump_fixture_table odd;  // a column type the reader does not take
    odd.name = "ODD";
    odd.columns = {{"ID", 2, 22, 0, 0}, {"GEO", 999, 10, 0, 0}};
    odd.rows = pump_row(60, {pump_value(pump_small_number(1)), pump_value("g")}) + "\xFF";
    // The id is a parameter so that the same table can also be built as it must look after
    // masking.
    auto raw = [](int id) {
        pump_fixture_table t;
        t.name = "RAWS";
        t.columns = {{"ID", 2, 22, 0, 0}, {"TAG", 23, 4, 0, 0}};
        t.rows = pump_row(60, {pump_value(pump_small_number(id)), pump_value("\x0A\x0B")}) + "\xFF";
        return t;
    };
    std::string input = pump_fixture_dump({odd, raw(1)});
    struct {
        std::vector<std::string> rules;
        std::string err;
    } cases[] = {
        {{"OBJECT=RAWS:TAG"}, "ERROR: マスク対象カラム(RAWS.TAG)はサポート対象外のデータ型(RAW(4))です。\n"},
        {{"OBJECT=ODD:ID"}, "ERROR: マスク対象テーブル(ODD)をマスクできません。"},
        {{"OBJECT=ID"}, "ERROR: マスク対象テーブル(ODD)をマスクできません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules[0]);
        temp_dir dir;
        write_file(dir.path + "/in.dmp", input);
        std::vector<std::string> args = {"FILE=" + dir.path + "/in.dmp", "OUT_FILE=" + dir.path + "/out.dmp"};
        args.insert(args.end(), c.rules.begin(), c.rules.end());
        program_run r = run_program("quilmask", args);
        EXPECT_EQ(r.status, 255);
        // Only the beginning is compared, since for ODD the message goes on after this text.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        // The listing must be exactly in.dmp: neither an output nor a temporary file may remain
        // after a failure.
        EXPECT_EQ(std::system(("test \"$(ls " + dir.path + ")\" = in.dmp").c_str()), 0) << "files left behind";
    }
    // A table no rule names passes through as it is, whatever the reader thinks of it.
    expect_masked(input, pump_fixture_dump({odd, raw(9)}), {"OBJECT=RAWS:ID"});
}

TEST(MaskDump, StepAndFirstKeepTheirCharactersAndRandomOnlyTouchesRuledValues)
{
    std::string rows = "row 1 | ABCDE | 山田 | あいう | 12.5 | 2024-01-15 10:20:30 | NULL | NULL | NULL\n";
    // STEP masks the first character and then every second one: ABCDE gives *B*D*. FIRST masks one
    // character and keeps the rest. Both count characters, not bytes, so 山田 becomes ●田.
    std::string stepped = "row 1 | *B*D* | ●田 | ●い● | 12.5 | 2024-01-15 10:20:30 | NULL | NULL | NULL\n";
    expect_masked(from_description(people("AL32UTF8", rows)), from_description(people("AL32UTF8", stepped)),
                  {"OBJECT=NAME@STEP", "OBJECT=CODE@FIRST", "OBJECT=KANA@STEP"});

    // RANDOM: the lengths stay and nothing but the ruled value changes.
    temp_dir dir;
    std::string input = from_description(people("AL32UTF8", rows));
    write_file(dir.path + "/in.dmp", input);
    program_run r = run_program("quilmask", {"FILE=" + dir.path + "/in.dmp", "OUT_FILE=" + dir.path + "/out.dmp",
                                             "OBJECT=NAME@RANDOM"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = read_file(dir.path + "/out.dmp");
    ASSERT_EQ(out.size(), input.size());
    // The value is found by its text, which the rest of the dump must not contain earlier.
    size_t at = input.find("ABCDE");
    ASSERT_NE(at, std::string::npos);
    // The bytes before and after the five of the value must be the same. The random value itself
    // can't be foretold, so it only has to differ from the original.
    EXPECT_EQ(out.substr(0, at), input.substr(0, at));
    EXPECT_EQ(out.substr(at + 5), input.substr(at + 5));
    EXPECT_NE(out.substr(at, 5), "ABCDE");
}
