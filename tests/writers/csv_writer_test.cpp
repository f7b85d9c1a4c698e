// The delimited text writer on hand-made rows: header lines, delimiter bounds, line
// breaks and quotes inside multibyte text, long values.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "core/run_output.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/value.h"
#include "rows/csv_text.h"
#include "writers/csv_writer.h"

namespace {

struct text_case {
    int charset;
    const char* newline_char;
    std::string text;
    std::string expected;
};

TEST(CsvText, LineBreaksAreReplacedOrRemovedPassByPass)
{
    const text_case cases[] = {
        {CS_SJIS, " ", "a\r\nb\nc", "a b c"},
        {CS_SJIS, "\x7f", "a\r\nb\nc\rd", "abcd"},
        {CS_SJIS, "<br>", "a\n\nb", "a<br><br>b"},
        {CS_SJIS, "", "a\r\nb", "a\r\nb"},
        // A replacement that holds a line feed is not replaced again by a later pass.
        {CS_SJIS, "\r", "a\r\nb", "a\rb"},
    };
    for (const text_case& c : cases) {
        std::string text = c.text;
        csv_replace_line_breaks(c.charset, c.newline_char, text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(CsvText, QuotesDoubledBetweenMultibyteCharacters)
{
    const text_case cases[] = {
        {CS_SJIS, "", "abc\"def", "abc\"\"def"},
        {CS_SJIS, "", "\"", "\"\""},
        {CS_SJIS, "", "\x95\x5c\"", "\x95\x5c\"\""},
        {CS_UTF8, "", "\xe3\x81\x82\"\xe3\x81\x82", "\xe3\x81\x82\"\"\xe3\x81\x82"},
        // In UTF-16 the byte 0x22 inside a character is no quote.
        {CS_UTF16, "", std::string("\x30\x22", 2), std::string("\x30\x22", 2)},
    };
    for (const text_case& c : cases) {
        std::string text = c.text;
        csv_double_quotes(c.charset, text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

struct writer_fixture {
    option opt{};
    dump dp{};
    std::unique_ptr<table> tbl = std::make_unique<table>();
    record rec{};
    FILE* out = std::tmpfile();

    writer_fixture()
    {
        option_setup(&opt);
        values_create(&rec);
        opt.out->stream = out;
        dp.dump_type = DUMP_KIND_CLASSIC;
    }
    ~writer_fixture()
    {
        run_output_flush(&opt);  // rows wait in the output's buffer
        values_free(&rec);
        option_teardown(&opt);
        std::fclose(out);
    }
    void add_column(const char* name, const char* type_text, int charset = CS_SJIS)
    {
        column& c = *table_next_column(tbl.get());
        ++tbl->column_ct;
        std::snprintf(c.name, sizeof c.name, "%s", name);
        std::snprintf(c.type_text, sizeof c.type_text, "%s", type_text);
        c.charset_id = charset;
    }
    void set_row(const std::vector<std::string>& texts)
    {
        rec.column_ct = 0;
        for (const std::string& t : texts) {
            value* v = &rec.values[rec.column_ct++];
            if (t.empty()) {
                value_set_null(v);
            } else {
                value_set_bytes(v, t.data(), static_cast<int32_t>(t.size()));
            }
        }
    }
    std::string written()
    {
        EXPECT_EQ(run_output_flush(&opt), RTN_OK);
        std::fflush(out);
        std::rewind(out);
        std::string text;
        int c;
        while ((c = std::fgetc(out)) != EOF) {
            text += static_cast<char>(c);
        }
        return text;
    }
};

TEST(CsvWriter, HeaderAndTypeLinesThenRows)
{
    writer_fixture f;
    f.add_column("ID", "NUMBER(10)");
    f.add_column("NAME", "VARCHAR2(20)");
    f.opt.is_type_row = FLAG_YES;
    f.set_row({"1", "a"});
    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
    f.set_row({"2", ""});
    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
    EXPECT_EQ(f.written(), "ID,NAME\r\nNUMBER(10),VARCHAR2(20)\r\n\"1\",\"a\"\r\n\"2\",\r\n");
    EXPECT_EQ(f.opt.out->row_ct, 4);
}

TEST(CsvWriter, ShortRowsFillTheirMissingColumns)
{
    // After a non-empty value the table's column count decides about the delimiter,
    // after an empty one the row's value count.
    const struct {
        std::vector<std::string> values;
        bool long_raw;
        int dump_type;
        const char* expected;
    } cases[] = {
        {{"1"}, false, DUMP_KIND_CLASSIC, "\"1\",\"\",\"\"\r\n"},
        {{"1", ""}, false, DUMP_KIND_CLASSIC, "\"1\",\"\"\r\n"},
        {{"1", "2", "3"}, true, 0, "\"1\",\"2\",\"3\"\"%LONG_RAW%\"\r\n"},
        {{"1", "2", "3"}, true, DUMP_KIND_CLASSIC, "\"1\",\"2\",\"3\"\r\n"},
    };
    for (const auto& c : cases) {
        writer_fixture f;
        f.opt.is_header = FLAG_NO;
        f.dp.dump_type = c.dump_type;
        f.tbl->is_long_taw = c.long_raw ? 1 : 0;
        f.add_column("A", "NUMBER");
        f.add_column("B", "NUMBER");
        f.add_column("C", "NUMBER");
        f.set_row(c.values);
        ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
        EXPECT_EQ(f.written(), c.expected);
    }
}

// Values are tested for quotes, line breaks and non-ASCII bytes several bytes at a
// time: such a byte must be found at every place of short and longer values. Text that
// goes out unconverted (its column's set is the output's, or nothing is converted)
// keeps its other bytes as they are, NUL and non-ASCII alike.
TEST(CsvWriter, SpecialBytesAreFoundWhereverTheyStand)
{
    struct special {
        std::string byte;
        std::string written;
    };
    const struct {
        int column_charset;
        int out_charset;
        std::vector<special> specials;
    } sets[] = {
        {CS_SJIS, CS_UTF8, {{"\"", "\"\""}, {"\n", "<br>"}, {"\r", "<br>"}, {"\xb1", "\xef\xbd\xb1"}}},
        {CS_UTF8, CS_UTF8, {{"\"", "\"\""}, {"\n", "<br>"}, {"\r", "<br>"}, {"\xe9", "\xe9"}, {std::string(1, '\0'), std::string(1, '\0')}}},
        {CS_EUC, -1, {{"\"", "\"\""}, {"\r", "<br>"}, {"\xb1", "\xb1"}, {std::string(1, '\0'), std::string(1, '\0')}}},
    };
    for (const auto& set : sets) {
        writer_fixture f;
        f.opt.is_header = FLAG_NO;
        f.opt.out_charset = set.out_charset;
        std::snprintf(f.opt.newline_char, sizeof f.opt.newline_char, "<br>");
        f.add_column("V", "VARCHAR2(40)", set.column_charset);
        std::string expected;
        for (size_t n = 1; n <= 40; n++) {
            for (size_t at = 0; at < n; at++) {
                for (const special& sp : set.specials) {
                    std::string text(n, 'a');
                    text[at] = sp.byte[0];
                    f.set_row({text});
                    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
                    expected += "\"" + std::string(at, 'a') + sp.written + std::string(n - at - 1, 'a') + "\"\r\n";
                }
            }
        }
        EXPECT_EQ(f.written(), expected) << "column set " << set.column_charset << ", output " << set.out_charset;
    }
}

// Plain values are copied as they are, the others converted; in one row they must keep
// their order and delimiters, also after a long converted value.
TEST(CsvWriter, PlainAndConvertedValuesMixInOneRow)
{
    writer_fixture f;
    f.opt.is_header = FLAG_NO;
    f.opt.out_charset = CS_UTF8;
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        f.add_column(name, "VARCHAR2(4000)", CS_SJIS);
    }
    const std::string wide = "\x82\xa0" + std::string(50000, 'y');  // converted, and longer once converted
    f.set_row({"1", wide, "two", "", "say \"x\"", "3"});
    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
    f.set_row({"", "4", "", "", "", ""});
    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
    EXPECT_EQ(f.written(), "\"1\",\"\xe3\x81\x82" + std::string(50000, 'y') +
                               "\",\"two\",,\"say \"\"x\"\"\",\"3\"\r\n,\"4\",,,,\r\n");
}

TEST(CsvWriter, ValuesConvertFromTheirColumnsSetAndLongOnesAreCut)
{
    writer_fixture f;
    f.opt.is_header = FLAG_NO;
    f.opt.out_charset = CS_UTF8;
    f.add_column("N", "NVARCHAR2(5)", CS_UTF16);
    f.add_column("L", "VARCHAR2(4000)", CS_SJIS);
    f.add_column("W", "VARCHAR2(10)", CS_OTHER);
    f.set_row({std::string("\x30\x42\x00\x22", 4), std::string(100000, 'x'), "caf\xe9"});
    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
    EXPECT_EQ(f.written(), "\"\xe3\x81\x82\"\"\",\"" + std::string(98301, 'x') + "\",\"caf?\"\r\n");
}

// Single-byte text bound for UTF-8 is converted straight into the output unless quoting
// changes it: either way the line is the converted text, quoted as any other, and a
// value holding bytes the set leaves undefined is counted once.
TEST(CsvWriter, SingleByteTextConvertsStraightOrThroughQuoting)
{
    constexpr int WE8MSWIN1252 = 1178;
    writer_fixture f;
    f.opt.is_header = FLAG_NO;
    f.opt.out_charset = CS_UTF8;
    std::snprintf(f.opt.newline_char, sizeof f.opt.newline_char, "<br>");
    f.add_column("V", "VARCHAR2(200)", WE8MSWIN1252);
    f.add_column("N", "NUMBER", CS_SJIS);
    f.set_row({"caf\xe9 \x80", "1"});
    ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
    std::string expected = "\"caf\xc3\xa9 \xe2\x82\xac\",\"1\"\r\n";

    const char alphabet[] = {'a', 'b', ' ', '"', '\r', '\n', '\xe9', '\x80', '\xfc', '\x81'};
    std::mt19937 gen(1252);
    std::uniform_int_distribution<size_t> length(1, 60), pick(0, sizeof alphabet - 1);
    uint64_t undefined = 0;
    const uint64_t replaced_before = qln_replaced_values();
    for (int round = 0; round < 3000; round++) {
        std::string text(length(gen), 'a');
        for (char& c : text) c = alphabet[pick(gen)];
        f.set_row({text, "2"});
        ASSERT_EQ(csv_write_row(&f.opt, &f.dp, f.tbl.get(), &f.rec), RTN_OK);
        std::string converted;
        ASSERT_EQ(qln_convert_charset_append(WE8MSWIN1252, CS_UTF8, text, converted), RTN_OK);
        csv_replace_line_breaks(CS_UTF8, f.opt.newline_char, converted);
        csv_double_quotes(CS_UTF8, converted);
        expected += "\"" + converted + "\",\"2\"\r\n";
        undefined += text.find('\x81') != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(f.written(), expected);
    // The reference conversions above count their values too.
    EXPECT_EQ(qln_replaced_values() - replaced_before, 2 * undefined);
}

}  // namespace
