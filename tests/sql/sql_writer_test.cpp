/*
 * Builds single rows, sends them through the SQL writer and compares the resulting statements byte
 * for byte with the expected text. Small functions fill an sql_row with columns and values, and a
 * table pairs each of them with a dialect, a date format and the statement it should give.
 * Separate tests cover very long texts, an output that cannot be written and the length limit of
 * Oracle literals. LOB literals are checked apart from rows, by handing a column_plan and captured
 * bytes straight to sql_append_lob.
 */
#include <gtest/gtest.h>

#include <string>

#include "sql_row_fixture.h"
#include "values/charset_converter.h"
#include "writers/sql_lob.h"
#include "writers/sql_writer.h"

using namespace std::string_literals;

namespace {

// Passes the length explicitly, so a text with a NUL inside, as in escapes, is taken whole.
void set_text(value& v, const std::string& text) { value_set_bytes(&v, text.data(), static_cast<int32_t>(text.size())); }

void emp_obrien(sql_row& r)
{
    value_set_number(&r.add("ID", COL_NUMBER), "1");
    set_text(r.add("NAME", COL_VARCHAR), "O'Brien");
}

// NAME is added but given no value, which makes it NULL: with a column list the writer drops both
// the name and the value.
void emp_null_name(sql_row& r)
{
    value_set_number(&r.add("ID", COL_NUMBER), "1");
    r.add("NAME", COL_VARCHAR);
}

void hire_date(sql_row& r) { set_date(r.add("D", COL_DATE), 2024, 3, 5, 7, 8, 9); }

// The time of day decides the form in PostgreSQL and MySQL: midnight may be written as a date
// alone, while one second later, as in second_past_midnight, the full time has to appear.
void midnight_date(sql_row& r) { set_date(r.add("D", COL_DATE), 2024, 3, 5, 0, 0, 0); }

void second_past_midnight(sql_row& r) { set_date(r.add("D", COL_DATE), 2024, 3, 5, 0, 0, 1); }

void stamp_whole(sql_row& r) { set_timestamp(r.add("TS", COL_TIMESTAMP), 2024, 3, 5, 7, 8, 9, 0); }

// Half a second tells the dialects apart: Oracle writes .5, the other two pad it to .500000. The
// column is a TIMESTAMP_TZ, yet the expected statements carry no zone.
void stamp_half(sql_row& r) { set_timestamp(r.add("TS", COL_TIMESTAMP_TZ), 2024, 3, 5, 7, 8, 9, 500000000); }

// Nine different digits show where the fraction is cut: Oracle keeps .123456789, PostgreSQL stops
// at .123456 without rounding up.
void stamp_nanos(sql_row& r) { set_timestamp(r.add("TS", COL_TIMESTAMP), 2024, 3, 5, 7, 8, 9, 123456789); }

// R, C and L all hold values, so their absence from the expected statement comes from their types
// and not from being NULL.
void raw_and_clob(sql_row& r)
{
    value_set_number(&r.add("ID", COL_NUMBER), "-0.5");
    set_text(r.add("R", COL_RAW), "0102");
    set_text(r.add("C", COL_CLOB), "text");
    set_text(r.add("L", COL_LONG), "long");
}

// Not-a-number and infinity have no digits to print. Oracle takes named constants, with the minus
// sign put in front of BINARY_FLOAT_INFINITY, while PostgreSQL takes quoted words.
void specials(sql_row& r)
{
    value_set_special_number(&r.add("BD", COL_BINARY_DOUBLE), "NaN", 0);
    value_set_special_number(&r.add("BF", COL_BINARY_FLOAT), "-Inf", 0);
}

// The s suffix keeps the NUL and the h behind it; a plain literal would end at the NUL when turned
// into a std::string.
void escapes(sql_row& r) { set_text(r.add("T", COL_CHAR), "a'b\"c\\d\te\nf\rg\0h"s); }

// 表 is 0x95 0x5C in Shift-JIS; a real backslash follows it.
void sjis_5c(sql_row& r)
{
    r.opt.out_charset = CS_SJIS;
    // Only the last of the two 0x5C bytes may be doubled: MySQL and PostgreSQL expect 95 5C 5C 5C.
    // Escaping byte by byte would double the trail byte as well and damage the character.
    set_text(r.add("T", COL_NVARCHAR, CS_SJIS), "\x95\x5c\\");
}

// Without conversion the text is walked by the column's own character set.
void sjis_5c_unconverted(sql_row& r) { set_text(r.add("T", COL_VARCHAR, CS_SJIS), "\x95\x5c\\"); }

// Shift-JIS names and value (社員, 名前, 山田) to UTF-8.
void japanese(sql_row& r)
{
    r.opt.out_charset = CS_UTF8;
    // The name is a fixed-size array, so snprintf cuts a long name where a plain copy would run
    // over the end.
    std::snprintf(r.tbl->name, sizeof r.tbl->name, "%s", "\x8e\xd0\x88\xf5");
    set_text(r.add("\x96\xbc\x91\x4f", COL_VARCHAR, CS_SJIS), "\x8e\x52\x93\x63");
}

// A classic dump keeps its table name in the export's character set (UTF-8 here).
void classic_names(sql_row& r)
{
    r.opt.out_charset = CS_SJIS;
    r.dp.dump_type = 10;
    r.dp.env_charset = CS_UTF8;
    std::snprintf(r.tbl->name, sizeof r.tbl->name, "%s", "社員");
    // The column name is already in Shift-JIS and has to come out byte for byte, while the table
    // name above is converted from UTF-8. Treating both as one character set would garble one of
    // them.
    value_set_number(&r.add("\x96\xbc\x91\x4f", COL_NUMBER), "1");
}

// Without a column list the values are matched by position, so the RAW column and the NULL name,
// which would otherwise be left out, each have to hold their place with NULL.
void no_header(sql_row& r)
{
    r.opt.is_header = FLAG_NO;
    value_set_number(&r.add("ID", COL_NUMBER), "1");
    set_text(r.add("R", COL_RAW), "01");
    r.add("NAME", COL_VARCHAR);
    hire_date(r);
}

// One column is NULL and the other is of a type that is not written, so nothing would remain to
// list. The writer then names both columns and gives each NULL, since an empty list is not a valid
// statement.
void all_null(sql_row& r)
{
    r.add("ID", COL_NUMBER);
    set_text(r.add("R", COL_BLOB), "01");
}

// The row ends before its last column: that column has no value.
void short_row(sql_row& r)
{
    r.opt.is_header = FLAG_NO;
    value_set_number(&r.add("ID", COL_NUMBER), "7");
    set_text(r.add("NAME", COL_VARCHAR), "stale");
    // NAME still has a value in its slot, and only this count says that the row stops after ID. If
    // "stale" appeared in the statement, the writer would have read past the count.
    r.rec.column_ct = 1;
}

// ORDER is reserved everywhere, USER in Oracle and PostgreSQL, KEY in MySQL; MyCol
// mixes cases; emp is lower case, which Oracle would fold; # is Oracle's alone.
void awkward_names(sql_row& r)
{
    std::snprintf(r.tbl->name, sizeof r.tbl->name, "%s", "ORDER");
    // ID# needs backticks in MySQL, where a bare # starts a comment and would swallow the rest of
    // the line.
    for (const char* name : {"MyCol", "emp", "USER", "KEY", "ID#"}) value_set_number(&r.add(name, COL_NUMBER), "1");
}

// One expected statement. build fills the row after the test has set its defaults, so it may
// override them, and expected is a std::string because one of the texts contains a NUL.
struct statement_case {
    const char* name;
    void (*build)(sql_row&);
    int dialect;
    int date_format;
    std::string expected;
};

// The date cases together fix when a time is written. For 2024/03/05 at midnight, MySQL with
// format 1 writes the date alone and with format 2 adds 00:00:00; at 07:08:09 the time appears
// under format 0 as well. Oracle's DATE cases carry the time in either format. MySQL timestamps
// have two blanks between date and time, and Oracle's whole seconds end in a bare point, so
// neither is a slip in the expected text.
const statement_case statement_cases[] = {
    {"oracle quote doubled", emp_obrien, SQL_ORACLE, 0, "INSERT INTO T (ID,NAME) VALUES (1,'O''Brien');\n"},
    {"postgresql E string", emp_obrien, SQL_POSTGRESQL, 0, "INSERT INTO T (ID,NAME) VALUES (1,E'O''Brien');\n"},
    {"mysql quote doubled", emp_obrien, SQL_MYSQL, 0, "INSERT INTO T (ID,NAME) VALUES (1,'O''Brien');\n"},
    {"oracle null left out", emp_null_name, SQL_ORACLE, 0, "INSERT INTO T (ID) VALUES (1);\n"},
    {"postgresql null left out", emp_null_name, SQL_POSTGRESQL, 0, "INSERT INTO T (ID) VALUES (1);\n"},
    {"mysql null left out", emp_null_name, SQL_MYSQL, 0, "INSERT INTO T (ID) VALUES (1);\n"},
    {"oracle date keeps its time", hire_date, SQL_ORACLE, 0,
     "INSERT INTO T (D) VALUES (TO_DATE('2024/03/05 07:08:09','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"postgresql date keeps a time that is not midnight", hire_date, SQL_POSTGRESQL, 0,
     "INSERT INTO T (D) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"mysql date keeps a time that is not midnight", hire_date, SQL_MYSQL, 0,
     "INSERT INTO T (D) VALUES (DATE_FORMAT('2024/03/05 07:08:09','%Y/%m/%d %T'));\n"},
    {"postgresql midnight date only", midnight_date, SQL_POSTGRESQL, 0,
     "INSERT INTO T (D) VALUES (TO_DATE('2024/03/05','YYYY/MM/DD'));\n"},
    {"mysql midnight date only", midnight_date, SQL_MYSQL, 1,
     "INSERT INTO T (D) VALUES (DATE_FORMAT('2024/03/05','%Y/%m/%d'));\n"},
    {"mysql midnight date format 2", midnight_date, SQL_MYSQL, 2,
     "INSERT INTO T (D) VALUES (DATE_FORMAT('2024/03/05 00:00:00','%Y/%m/%d %T'));\n"},
    {"a second past midnight is a time", second_past_midnight, SQL_POSTGRESQL, 0,
     "INSERT INTO T (D) VALUES (TO_TIMESTAMP('2024/03/05 00:00:01','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"oracle date format 2", hire_date, SQL_ORACLE, 2,
     "INSERT INTO T (D) VALUES (TO_DATE('2024/03/05 07:08:09','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"postgresql date format 2", hire_date, SQL_POSTGRESQL, 2,
     "INSERT INTO T (D) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"mysql date format 2", hire_date, SQL_MYSQL, 2,
     "INSERT INTO T (D) VALUES (DATE_FORMAT('2024/03/05 07:08:09','%Y/%m/%d %T'));\n"},
    {"oracle whole second ends in the point", stamp_whole, SQL_ORACLE, 0,
     "INSERT INTO T (TS) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09.','YYYY/MM/DD HH24:MI:SS.FF'));\n"},
    {"postgresql whole second", stamp_whole, SQL_POSTGRESQL, 0,
     "INSERT INTO T (TS) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"mysql timestamp is one value", stamp_whole, SQL_MYSQL, 0,
     "INSERT INTO T (TS) VALUES (DATE_FORMAT('2024/03/05  07:08:09','%Y/%m/%d %H:%i:%s'));\n"},
    {"oracle half second", stamp_half, SQL_ORACLE, 2,
     "INSERT INTO T (TS) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09.5','YYYY/MM/DD HH24:MI:SS.FF'));\n"},
    {"postgresql keeps microseconds", stamp_half, SQL_POSTGRESQL, 0,
     "INSERT INTO T (TS) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09.500000','YYYY/MM/DD HH24:MI:SS.US'));\n"},
    {"mysql keeps microseconds", stamp_half, SQL_MYSQL, 0,
     "INSERT INTO T (TS) VALUES (DATE_FORMAT('2024/03/05  07:08:09.500000','%Y/%m/%d %H:%i:%s.%f'));\n"},
    {"oracle nanoseconds", stamp_nanos, SQL_ORACLE, 0,
     "INSERT INTO T (TS) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09.123456789','YYYY/MM/DD HH24:MI:SS.FF'));\n"},
    {"postgresql nanoseconds cut to microseconds", stamp_nanos, SQL_POSTGRESQL, 0,
     "INSERT INTO T (TS) VALUES (TO_TIMESTAMP('2024/03/05 07:08:09.123456','YYYY/MM/DD HH24:MI:SS.US'));\n"},
    {"oracle raw, clob and long never take part", raw_and_clob, SQL_ORACLE, 0, "INSERT INTO T (ID) VALUES (-0.5);\n"},
    {"mysql raw, clob and long never take part", raw_and_clob, SQL_MYSQL, 0, "INSERT INTO T (ID) VALUES (-0.5);\n"},
    {"oracle nan and infinity constants", specials, SQL_ORACLE, 0,
     "INSERT INTO T (BD,BF) VALUES (BINARY_DOUBLE_NAN,-BINARY_FLOAT_INFINITY);\n"},
    {"postgresql nan and infinity names", specials, SQL_POSTGRESQL, 0,
     "INSERT INTO T (BD,BF) VALUES ('NaN','-Infinity');\n"},
    {"oracle takes line breaks and NUL out of the literal", escapes, SQL_ORACLE, 0,
     "INSERT INTO T (T) VALUES ('a''b\"c\\d\te'||CHR(10)||'f'||CHR(13)||'g'||CHR(0)||'h');\n"},
    {"postgresql escapes", escapes, SQL_POSTGRESQL, 0,
     "INSERT INTO T (T) VALUES (E'a''b\"c\\\\d\\te\\nf\\rg\0h');\n"s},
    {"mysql escapes", escapes, SQL_MYSQL, 0,
     "INSERT INTO T (T) VALUES ('a''b\\\"c\\\\d\\te\\nf\\rg\\0h');\n"},
    {"oracle shift-jis second byte 5C", sjis_5c, SQL_ORACLE, 0, "INSERT INTO T (T) VALUES ('\x95\x5c\\');\n"},
    {"postgresql shift-jis second byte 5C", sjis_5c, SQL_POSTGRESQL, 0,
     "INSERT INTO T (T) VALUES (E'\x95\x5c\\\\');\n"},
    {"mysql shift-jis second byte 5C", sjis_5c, SQL_MYSQL, 0, "INSERT INTO T (T) VALUES ('\x95\x5c\\\\');\n"},
    {"unconverted shift-jis second byte 5C", sjis_5c_unconverted, SQL_MYSQL, 0,
     "INSERT INTO T (T) VALUES ('\x95\x5c\\\\');\n"},
    {"names and text to UTF-8", japanese, SQL_POSTGRESQL, 0,
     "INSERT INTO \"社員\" (\"名前\") VALUES (E'山田');\n"},
    {"classic table name from the export's character set", classic_names, SQL_MYSQL, 0,
     "INSERT INTO `\x8e\xd0\x88\xf5` (`\x96\xbc\x91\x4f`) VALUES (1);\n"},
    {"without the column list every column gets a value", no_header, SQL_ORACLE, 0,
     "INSERT INTO T VALUES (1,NULL,NULL,TO_DATE('2024/03/05 07:08:09','YYYY/MM/DD HH24:MI:SS'));\n"},
    {"without the column list mysql", no_header, SQL_MYSQL, 2,
     "INSERT INTO T VALUES (1,NULL,NULL,DATE_FORMAT('2024/03/05 07:08:09','%Y/%m/%d %T'));\n"},
    {"a row with nothing to list lists every column", all_null, SQL_POSTGRESQL, 0,
     "INSERT INTO T (ID,R) VALUES (NULL,NULL);\n"},
    {"oracle quotes reserved, lower and mixed case names", awkward_names, SQL_ORACLE, 0,
     "INSERT INTO \"ORDER\" (\"MyCol\",\"emp\",\"USER\",KEY,ID#) VALUES (1,1,1,1,1);\n"},
    {"postgresql quotes reserved and mixed case names", awkward_names, SQL_POSTGRESQL, 0,
     "INSERT INTO \"ORDER\" (\"MyCol\",emp,\"USER\",KEY,\"ID#\") VALUES (1,1,1,1,1);\n"},
    {"mysql quotes with backticks", awkward_names, SQL_MYSQL, 0,
     "INSERT INTO `ORDER` (`MyCol`,emp,USER,`KEY`,`ID#`) VALUES (1,1,1,1,1);\n"},
    {"columns past the row's values are NULL", short_row, SQL_ORACLE, 0, "INSERT INTO T VALUES (7,NULL);\n"},
};

}  // namespace

TEST(SqlWriter, StatementTextPerDialectAndType)
{
    for (const statement_case& c : statement_cases) {
        SCOPED_TRACE(c.name);
        sql_row r("T", c.dialect);
        r.opt.date_format = c.date_format;
        // With -1 the text is not converted. It has to be set before build runs, because some
        // builders choose an output character set of their own.
        r.opt.out_charset = -1;
        c.build(r);
        // Starts at a value other than RTN_OK, so the check below passes only if write has really
        // stored a result.
        int rc = -1;
        EXPECT_EQ(r.write(&rc), c.expected);
        EXPECT_EQ(rc, RTN_OK);
        // One statement has to count as exactly one row in the output's total.
        EXPECT_EQ(r.opt.out->row_ct, 1);
    }
}

TEST(SqlWriter, TextsBeyondTheOldBuffersAreWrittenWhole)
{
    sql_row r("T", SQL_MYSQL);
    // Quotes are doubled in the literal, so 70000 of them grow to 140000 characters: both the
    // input and the longer escaped text have to fit without being cut.
    std::string text(70000, '\'');
    set_text(r.add("T", COL_VARCHAR), text);
    EXPECT_EQ(r.write(), "INSERT INTO T (T) VALUES ('" + std::string(140000, '\'') + "');\n");
}

TEST(SqlWriter, AnOutputThatRefusesTheStatementIsAFailure)
{
    sql_row r("T", SQL_ORACLE);
    value_set_number(&r.add("ID", COL_NUMBER), "1");
    // A stream opened only for reading makes every write fail, without needing a full disk or
    // special permissions.
    FILE* read_only = std::fopen("/dev/null", "rb");
    ASSERT_NE(read_only, nullptr);
    r.opt.out->stream = read_only;
    // Calls the writer directly, since the point here is the return code and the message left in
    // the output, not the text.
    EXPECT_EQ(sql_write_row(&r.opt, &r.dp, r.tbl.get(), &r.rec), RTN_WRITE);
    EXPECT_NE(std::string(r.opt.out->message).find("ERROR: "), std::string::npos);
    std::fclose(read_only);
    // The stream was closed on the line before, so the output must not go on pointing at it while
    // r is still alive.
    r.opt.out->stream = stdout;
}

// Oracle refuses string literals over 4000 bytes: longer texts are joined from pieces,
// never cutting a doubled quote or a character.
TEST(SqlWriter, OracleLiteralsLongerThan4000BytesAreJoinedPieces)
{
    // The limit applies to the escaped bytes between the outer quotes. After 3999 letters one byte
    // is left, so a quote, which takes two, moves whole to the next piece and appears there as
    // ''''. The three-byte character moves in the same way. A line break ends the piece as CHR(10)
    // and the count starts again, so the 4000 letters after it still fit in one literal.
    struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {std::string(4000, 'a'), "'" + std::string(4000, 'a') + "'"},
        {std::string(4001, 'a'), "'" + std::string(4000, 'a') + "'||'a'"},
        {std::string(3999, 'a') + "'", "'" + std::string(3999, 'a') + "'||''''"},
        {std::string(3999, 'a') + "\xe6\x97\xa5", "'" + std::string(3999, 'a') + "'||'\xe6\x97\xa5'"},
        {std::string(3999, 'a') + "\n" + std::string(4000, 'b'),
         "'" + std::string(3999, 'a') + "'||CHR(10)||'" + std::string(4000, 'b') + "'"},
    };
    for (const auto& c : cases) {
        sql_row r("T", SQL_ORACLE);
        r.opt.out_charset = -1;
        // The column is marked as UTF-8 so that the writer can tell where the three-byte character
        // begins and ends.
        set_text(r.add("T", COL_VARCHAR, CS_UTF8), c.text);
        EXPECT_EQ(r.write(), "INSERT INTO T (T) VALUES (" + c.literal + ");\n") << c.text.size();
    }
}

TEST(SqlWriter, LobLiteralsPerDialect)
{
    // The cases below keep pointers to these plans, so the plans have to stay alive until the loop
    // is done.
    column_plan blob;
    blob.type = COL_BLOB;
    column_plan long_raw;
    long_raw.type = COL_LONG_RAW;
    column_plan clob;
    clob.type = COL_CLOB;
    clob.charset = CS_UTF8;
    // Only the CLOB plan needs a converter, as its bytes are text; BLOB and LONG RAW bytes go out
    // as hex digits.
    qln_charset_converter(CS_UTF8, CS_UTF8, &clob.converter);
    // Makes a captured value. too_long is set independently of the bytes, so a single "x" can
    // stand for a LOB over the limit without allocating one.
    auto lob = [](const std::string& bytes, bool too_long = false) {
        captured_lob v;
        v.bytes.assign(bytes.begin(), bytes.end());
        v.too_long = too_long;
        return v;
    };
    // One byte over what Oracle can take as a hex literal: 2000 bytes make 4000 digits, which the
    // LONG RAW case below still writes, and 2001 would make 4002.
    const std::string long_blob(2001, '\x01');
    struct {
        int dialect;
        const column_plan* column;
        captured_lob value;
        std::string expected;  // its start, for the long ones
    } cases[] = {
        {SQL_POSTGRESQL, &blob, lob(std::string("\x00\xFF", 2)), "decode('00FF','hex')"},
        {SQL_MYSQL, &blob, lob(""), "X''"},
        {SQL_ORACLE, &blob, lob("\x0A"), "HEXTORAW('0A')"},
        {SQL_ORACLE, &blob, lob(""), "EMPTY_BLOB()"},  // Oracle takes '' for NULL
        {SQL_ORACLE, &blob, lob(long_blob), "EMPTY_BLOB() /* BLOB value of 2001 bytes left out"},
        {SQL_POSTGRESQL, &blob, lob("x", true), "NULL /* LOB value over 16 MiB left out"},
        // LONG RAW takes binary literals too, yet no LOB locator in Oracle.
        {SQL_POSTGRESQL, &long_raw, lob("\x7F"), "decode('7F','hex')"},
        {SQL_MYSQL, &long_raw, lob("\x01\xFE"), "X'01FE'"},
        {SQL_ORACLE, &long_raw, lob(std::string(2000, '\xAB')), "HEXTORAW('ABAB"},
        {SQL_ORACLE, &long_raw, lob(""), "NULL"},
        {SQL_ORACLE, &long_raw, lob(long_blob), "NULL /* LONG RAW value of 2001 bytes left out"},
        {SQL_MYSQL, &long_raw, lob("x", true), "NULL /* LOB value over 16 MiB left out"},
        {SQL_ORACLE, &clob, lob("x", true), "EMPTY_CLOB() /* LOB value over 16 MiB left out"},
        {SQL_POSTGRESQL, &clob, lob("a'b\\\n"), "E'a''b\\\\\\n'"},
        {SQL_MYSQL, &clob, lob("a'\"b"), "'a''\\\"b'"},
        {SQL_ORACLE, &clob, lob(""), "EMPTY_CLOB()"},
        {SQL_ORACLE, &clob, lob("it's"), "TO_CLOB('it''s')"},
        // The first piece becomes the CLOB the others join.
        {SQL_ORACLE, &clob, lob("\na\n"), "TO_CLOB('')||CHR(10)||'a'||CHR(10)||''"},
    };
    for (const auto& c : cases) {
        std::string out;
        // The counter keeps adding up across calls, so each case looks only at the difference it
        // makes.
        const uint64_t before = sql_lobs_left_out();
        sql_append_lob(c.dialect, CS_UTF8, *c.column, c.value, out);
        // Compares just the beginning, as long as the expected text. An output that is too short
        // still fails, but anything after that beginning goes unchecked.
        EXPECT_EQ(out.substr(0, c.expected.size()), c.expected) << c.expected;
        EXPECT_EQ(sql_lobs_left_out() - before, c.expected.find("/*") != std::string::npos ? 1u : 0u) << c.expected;
    }
}
