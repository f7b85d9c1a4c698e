// Rows of synthetic classic dumps through the driver into delimited text: each type's
// text, NULLs, header and delimiter rules, line breaks, quoting and line ends.
#include <gtest/gtest.h>

#include "classic_test_support.h"
#include "tools/fixture/fixture_file.h"

namespace {

// Builds small dumps from fixture text, converts them through the driver and compares the
// delimited text that comes out. Three tables of cases or loops vary one thing at a time: the
// column type, the format options and the output character set. Most checks read the output file
// back through split_lines or joined_lines, which hide the line ends, so LineEnds compares the raw
// bytes instead.
struct type_case {
    const char* declaration;
    const char* stored;  // fixture value text
    int date_format;
    const char* shown;
};

// The hex values show where text stops: 61620063 gives "ab", up to its zero byte, and five bytes
// in a CHAR(3) give the first three. NCHAR(4) keeps its padding, so "ab" has two blanks after it.
// With date_format 0 a DATE loses its time while a TIMESTAMP keeps it. NULL and the empty string
// both give an empty field without quotes.
const type_case TYPE_CASES[] = {
    {"NUMBER(10, 2)", "-12.5", 0, "\"-12.5\""},
    {"NUMBER", "0.005", 0, "\"0.005\""},
    {"FLOAT(126)", "1e-3", 0, "\"0.001\""},
    {"VARCHAR2(20)", "abc", 0, "\"abc\""},
    {"VARCHAR2(20)", "hex:61620063", 0, "\"ab\""},
    {"CHAR(3)", "hex:6162636465", 0, "\"abc\""},
    {"NVARCHAR2(10)", "\xe6\x97\xa5\xe6\x9c\xac", 0, "\"\xe6\x97\xa5\xe6\x9c\xac\""},
    // UTF-16 text of ASCII characters holds zero bytes: they do not end it.
    {"NVARCHAR2(10)", "xy z", 0, "\"xy z\""},
    {"NCHAR(4)", "ab", 0, "\"ab  \""},
    {"BINARY_FLOAT", "1.5", 0, "\"1.5\""},
    {"BINARY_DOUBLE", "-2.25", 0, "\"-2.25\""},
    {"DATE", "2024-03-05 07:08:09", 0, "\"2024/03/05\""},
    {"DATE", "2024-03-05 07:08:09", 1, "\"20240305\""},
    {"DATE", "2024-03-05 07:08:09", 2, "\"2024/03/05 07:08:09\""},
    {"DATE", "2024-03-05 07:08:09", 3, "\"2024/03/05 7:08:09\""},
    {"TIMESTAMP(6)", "2024-03-05 07:08:09.5", 0, "\"2024/03/05 07:08:09.5\""},
    {"RAW(4)", "0aff", 0, "\"0x0aff\""},
    {"NUMBER", "NULL", 0, ""},
    {"VARCHAR2(5)", "\"\"", 0, ""},
};

class TypeText : public testing::TestWithParam<type_case> {};

TEST_P(TypeText, IsWrittenAsText)
{
    const type_case& c = GetParam();
    temp_folder folder;
    // The ID column in front gives the line a known start, so an empty V is still visible: a NULL
    // comes out as "1", with nothing after the comma.
    std::string dump = build_dump(folder, std::string("table SCOTT.T\ncolumn ID NUMBER\ncolumn V ") +
                                              c.declaration + "\nrow 1 | " + c.stored + "\n");
    classic_run r;
    // The NVARCHAR2 case expects UTF-8 bytes, so the output set is fixed here.
    r.opt.out_charset = CS_UTF8;
    r.opt.date_format = c.date_format;
    std::vector<std::string> lines = split_lines(convert_to_file(r, folder, dump));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], std::string("\"1\",") + c.shown);
}

INSTANTIATE_TEST_SUITE_P(Types, TypeText, testing::ValuesIn(TYPE_CASES));

// Doubled quotes inside a quoted fixture value stand for one quote, so C holds say "hi" in the
// first row. The NULLs lie in the middle, at the start and at the end of a line, where a delimiter
// could be lost.
const char* const LINE_BREAKS_AND_QUOTES =
    "table SCOTT.T\n"
    "column A VARCHAR2(40)\n"
    "column B NUMBER\n"
    "column C VARCHAR2(40)\n"
    "row hex:6f6e650d0a74776f0a7468726565 | NULL | \"say \"\"hi\"\"\"\n"  // one CR LF two LF three
    "row NULL | 2 | NULL\n";

struct format_case {
    const char* what;
    int is_header;
    char delimiter;
    const char* newline_char;
    const char* expected;  // the lines, joined by "|"
};

// An empty newline_char keeps the breaks, 0x7F removes them and other text replaces them. CR LF
// counts as one break: with " " the value becomes "one two three", with a single blank after
// "one". In the first case the kept breaks also show as "|", because joined_lines splits inside
// quoted values too.
const format_case FORMAT_CASES[] = {
    {"defaults keep line breaks", FLAG_YES, ',', "",
     "A,B,C|\"one|two|three\",,\"say \"\"hi\"\"\"|,\"2\","},
    {"no header, tabs", FLAG_NO, '\t', " ",
     "\"one two three\"\t\t\"say \"\"hi\"\"\"|\t\"2\"\t"},
    {"line breaks removed", FLAG_YES, ',', "\x7f", "A,B,C|\"onetwothree\",,\"say \"\"hi\"\"\"|,\"2\","},
    {"longer replacement of adjacent breaks", FLAG_NO, ',', "<br>",
     "\"one<br>two<br>three\",,\"say \"\"hi\"\"\"|,\"2\","},
};

class TextFormat : public testing::TestWithParam<format_case> {};

TEST_P(TextFormat, HeaderDelimiterLineBreaksAndQuotes)
{
    const format_case& c = GetParam();
    temp_folder folder;
    std::string dump = build_dump(folder, LINE_BREAKS_AND_QUOTES);
    classic_run r;
    r.opt.is_header = c.is_header;
    r.opt.delimiter = c.delimiter;
    r.set_text(r.opt.newline_char, sizeof r.opt.newline_char, c.newline_char);
    EXPECT_EQ(joined_lines(convert_to_file(r, folder, dump)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Formats, TextFormat, testing::ValuesIn(FORMAT_CASES));

TEST(LineEnds, FilesGetCrLfAndStandardOutputLf)
{
    temp_folder folder;
    std::string dump = build_dump(folder, "table SCOTT.T\ncolumn A NUMBER\nrow 1\nrow 2\n");
    classic_run to_file;
    EXPECT_EQ(convert_to_file(to_file, folder, dump), "A\r\n\"1\"\r\n\"2\"\r\n");

    // No output file is set, so the rows go to standard output; the capture has to begin before
    // the run.
    classic_run to_stdout;
    to_stdout.dump_file(dump);
    testing::internal::CaptureStdout();
    EXPECT_EQ(to_stdout.run(), RTN_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A\n\"1\"\n\"2\"\n");
}

TEST(Quotes, DoubledAfterMultibyteCharactersInEveryOutputSet)
{
    // In Shift-JIS the second byte of "表" is 0x5C; the quote after it is still doubled.
    temp_folder folder;
    std::string dump = build_dump(folder, "table SCOTT.T\ncolumn A VARCHAR2(20)\n"
                                          "row \"\xe8\xa1\xa8\"\"x\xe3\x81\x82\"\"\"\n");
    // The stored value ends in a quote, so each expected text closes with three: two for the
    // doubled quote and one for the end of the field.
    const struct {
        int out_charset;
        std::string expected;
    } cases[] = {
        {CS_SJIS, "\"\x95\x5c\"\"x\x82\xa0\"\"\""},
        {CS_UTF8, "\"\xe8\xa1\xa8\"\"x\xe3\x81\x82\"\"\""},
        {CS_EUC, "\"\xc9\xbd\"\"x\xa4\xa2\"\"\""},
    };
    for (const auto& c : cases) {
        classic_run r;
        r.opt.is_header = FLAG_NO;
        r.opt.out_charset = c.out_charset;
        EXPECT_EQ(split_lines(convert_to_file(r, folder, dump))[0], c.expected) << c.out_charset;
    }
}

}  // namespace
