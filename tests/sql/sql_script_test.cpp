// The script around the INSERT statements: preamble, transactions and table definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sql_row_fixture.h"
#include "values/charset_convert.h"
#include "writers/sql_ddl.h"
#include "writers/sql_names.h"
#include "writers/sql_script.h"

namespace {

void set_text(value& v, const std::string& text) { value_set_bytes(&v, text.data(), static_cast<int32_t>(text.size())); }

// Returns the whole file from its start, wherever the writer left the position. The C library also
// needs a repositioning such as this rewind between writing and reading one stream. The file stays
// open, and the caller closes it.
std::string read_all(FILE* f)
{
    std::string out;
    std::rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    return out;
}

// Writes the rows in order as one run's script, with the first row's settings.
std::string script(const std::vector<sql_row*>& rows)
{
    // Each call below gets this one option, so the rows make up a single run; a later row gives
    // only its dump, table and record. front() needs at least one row, so an empty run can't go
    // through this helper.
    option& opt = rows.front()->opt;
    FILE* f = std::tmpfile();
    opt.out->stream = f;
    for (sql_row* r : rows) EXPECT_EQ(sql_script_row(&opt, &r->dp, r->tbl.get(), &r->rec), RTN_OK);
    // A row can't tell that it is the last one, so the closing COMMIT comes from this call, which
    // must happen before the file is read back.
    EXPECT_EQ(sql_script_end(&opt), RTN_OK);
    std::string out = read_all(f);
    std::fclose(f);
    // The option lives on in its sql_row and may serve another run, so it must not keep a pointer
    // to the closed file.
    opt.out->stream = stdout;
    return out;
}

// One dialect with one output character set, and the full script expected for the same three rows.
// Both settings shape the preamble: MySQL names utf8mb4 for CS_UTF8 but cp932 for CS_SJIS.
struct script_case {
    const char* name;
    int dialect;
    int out_charset;
    std::string expected;
};

// The rows are two of table A and one of B, so each script holds two transactions. Oracle has no
// opening statement, because a transaction there starts by itself with the first INSERT. SET
// DEFINE OFF keeps SQL*Plus from taking the & in 'R&D' for a substitution variable. \C is a
// command of the mysql client itself, while SET NAMES goes to the server.
const script_case script_cases[] = {
    {"oracle", SQL_ORACLE, CS_UTF8,
     "SET DEFINE OFF;\n"
     "-- SQL*Plus reads this script with NLS_LANG=.AL32UTF8\n"
     "ALTER SESSION SET TIME_ZONE = '+00:00';\n"
     "INSERT INTO A (ID) VALUES (1);\n"
     "INSERT INTO A (ID) VALUES (2);\n"
     "COMMIT;\n"
     "INSERT INTO B (NAME) VALUES ('R&D');\n"
     "COMMIT;\n"},
    {"postgresql", SQL_POSTGRESQL, CS_EUC,
     "SET client_encoding = 'EUC_JP';\n"
     "SET TIME ZONE 'UTC';\n"
     "BEGIN;\n"
     "INSERT INTO A (ID) VALUES (1);\n"
     "INSERT INTO A (ID) VALUES (2);\n"
     "COMMIT;\n"
     "BEGIN;\n"
     "INSERT INTO B (NAME) VALUES (E'R&D');\n"
     "COMMIT;\n"},
    {"mysql", SQL_MYSQL, CS_UTF8,
     "SET NAMES utf8mb4;\n"
     "SET time_zone = '+00:00';\n"
     "START TRANSACTION;\n"
     "INSERT INTO A (ID) VALUES (1);\n"
     "INSERT INTO A (ID) VALUES (2);\n"
     "COMMIT;\n"
     "START TRANSACTION;\n"
     "INSERT INTO B (NAME) VALUES ('R&D');\n"
     "COMMIT;\n"},
    {"mysql shift-jis tells the client too", SQL_MYSQL, CS_SJIS,
     "\\C cp932\n"
     "SET NAMES cp932;\n"
     "SET time_zone = '+00:00';\n"
     "START TRANSACTION;\n"
     "INSERT INTO A (ID) VALUES (1);\n"
     "INSERT INTO A (ID) VALUES (2);\n"
     "COMMIT;\n"
     "START TRANSACTION;\n"
     "INSERT INTO B (NAME) VALUES ('R&D');\n"
     "COMMIT;\n"},
};

}  // namespace

TEST(SqlScript, PreambleAndATransactionPerTable)
{
    for (const script_case& c : script_cases) {
        SCOPED_TRACE(c.name);
        sql_row a1("A", c.dialect);
        a1.opt.out_charset = c.out_charset;
        value_set_number(&a1.add("ID", COL_NUMBER), "1");
        // A second fixture with the same table name stands for the next row of A. Its table is
        // another object in memory, yet no COMMIT may come between the two rows, so a change of
        // table must not be judged by the address.
        sql_row a2("A", c.dialect);
        value_set_number(&a2.add("ID", COL_NUMBER), "2");
        sql_row b("B", c.dialect);
        set_text(b.add("NAME", COL_VARCHAR, CS_UTF8), "R&D");
        // The second run below reuses a1's option, which shows that the first run leaves nothing
        // behind that would hold back the preamble. Its 30 compared characters lie within the
        // preamble in each case: PostgreSQL's first line alone has 31.
        EXPECT_EQ(script({&a1, &a2, &b}), c.expected);
        // The next run starts a script of its own.
        EXPECT_EQ(script({&a1}).substr(0, 30), c.expected.substr(0, 30));
    }
}

// With no row and no table begun, the end must write neither the SET lines nor a COMMIT, so the
// file stays empty.
TEST(SqlScript, ARunWithoutRowsWritesNothing)
{
    sql_row r("A", SQL_POSTGRESQL);
    FILE* f = std::tmpfile();
    r.opt.out->stream = f;
    EXPECT_EQ(sql_script_end(&r.opt), RTN_OK);
    EXPECT_EQ(read_all(f), "");
    std::fclose(f);
    r.opt.out->stream = stdout;
}

namespace {

// A table with every type; lengths as a Data Pump dump gives them (bytes, NCHAR in
// UTF-16, timestamp digits as the scale).
void every_type(sql_row& r)
{
    r.dp.dump_type = 0;
    // A NUMBER with precision and scale 0 is one declared without them, and 126 with -127 marks a
    // FLOAT. The length of 22 on the numbers appears in none of the expected definitions.
    struct {
        const char* name;
        int type;
        int length, precision, scale, not_null;
    } columns[] = {
        {"ID", COL_NUMBER, 22, 10, 0, 1},       {"AMOUNT", COL_NUMBER, 22, 12, 2, 0},
        {"N", COL_NUMBER, 22, 0, 0, 0},         {"ROUNDED", COL_NUMBER, 22, 5, -2, 0},
        {"TINY", COL_NUMBER, 22, 2, 5, 0},      {"F", COL_NUMBER, 22, 126, -127, 0},
        {"C", COL_CHAR, 10, 0, 0, 1},           {"NC", COL_NCHAR, 20, 0, 0, 0},
        {"V", COL_VARCHAR, 4000, 0, 0, 0},      {"NV", COL_NVARCHAR, 200, 0, 0, 0},
        {"D", COL_DATE, 7, 0, 0, 1},            {"TS", COL_TIMESTAMP, 11, 0, 9, 0},
        {"TZ", COL_TIMESTAMP_TZ, 13, 0, 3, 0},  {"LTZ", COL_TIMESTAMP_LOCAL_TZ, 11, 0, 0, 0},
        {"YM", COL_INTERVAL_YEAR_MONTH, 5, 0, 0, 0}, {"DS", COL_INTERVAL_DAY_SECOND, 11, 0, 0, 0},
        {"R", COL_RAW, 16, 0, 0, 1},            {"L", COL_LONG, 0, 0, 0, 0},
        {"CL", COL_CLOB, 4000, 0, 0, 0},        {"NCL", COL_NCLOB, 4000, 0, 0, 0},
        {"BL", COL_BLOB, 4000, 0, 0, 0},        {"BF", COL_BINARY_FLOAT, 4, 0, 0, 0},
        {"BD", COL_BINARY_DOUBLE, 8, 0, 0, 0},  {"RID", COL_ROWID, 10, 0, 0, 0},
    };
    for (const auto& c : columns) {
        r.add(c.name, c.type);
        // add has already raised column_ct, so the new column is the last one. The value it
        // returns is left alone, since only the definition of this table is written.
        column& col = r.tbl->columns[r.tbl->column_ct - 1];
        col.length = c.length;
        col.precision = c.precision;
        col.scale = c.scale;
        col.not_null = c.not_null;
    }
}

}  // namespace

// ROUNDED is NUMBER(5,-2), five digits followed by two zeros, so the other two dialects need 5 + 2
// = 7 digits. TINY is NUMBER(2,5), where the scale exceeds the precision, so the precision is
// raised to 5. NC's 20 bytes of UTF-16 make 10 characters and NV's 200 make 100. TS has 9 fraction
// digits, cut to the 6 that PostgreSQL and MySQL can hold. D becomes a type with a time of day,
// because Oracle's DATE has one.
TEST(SqlScript, CreateTableMapsEveryTypePerDialect)
{
    struct {
        int dialect;
        std::string expected;
    } cases[] = {
        {SQL_ORACLE,
         "CREATE TABLE T (ID NUMBER(10) NOT NULL,AMOUNT NUMBER(12,2),N NUMBER,ROUNDED NUMBER(5,-2),TINY NUMBER(2,5),"
         "F FLOAT(126),C CHAR(10 CHAR) NOT NULL,NC NCHAR(10),V VARCHAR2(4000 CHAR),NV NVARCHAR2(100),D DATE NOT NULL,"
         "TS TIMESTAMP(9),TZ TIMESTAMP(3) WITH TIME ZONE,LTZ TIMESTAMP(0) WITH LOCAL TIME ZONE,"
         "YM INTERVAL YEAR(9) TO MONTH,DS INTERVAL DAY(9) TO SECOND(9),R RAW(16),L LONG,CL CLOB,NCL NCLOB,BL BLOB,"
         "BF BINARY_FLOAT,BD BINARY_DOUBLE,RID UROWID);\n"},
        {SQL_POSTGRESQL,
         "CREATE TABLE T (ID numeric(10) NOT NULL,AMOUNT numeric(12,2),N numeric,ROUNDED numeric(7),TINY numeric(5,5),"
         "F numeric,C char(10) NOT NULL,NC char(10),V varchar(4000),NV varchar(100),D timestamp(0) NOT NULL,"
         "TS timestamp(6),TZ timestamp(3) with time zone,LTZ timestamp(0) with time zone,YM interval,DS interval,"
         "R bytea,L text,CL text,NCL text,BL bytea,BF real,BD double precision,RID varchar(4000));\n"},
        {SQL_MYSQL,
         "CREATE TABLE T (ID decimal(10,0) NOT NULL,AMOUNT decimal(12,2),N decimal(65,27),ROUNDED decimal(7,0),"
         "TINY decimal(5,5),F decimal(65,27),C char(10) NOT NULL,NC char(10),V varchar(4000),NV varchar(100),"
         "D datetime NOT NULL,TS datetime(6),TZ datetime(3),LTZ datetime(0),YM varchar(40),DS varchar(40),"
         "R varbinary(16),L longtext,CL longtext,NCL longtext,BL longblob,BF float,BD double,RID text);\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        // Each dialect needs a new fixture, because every_type appends its columns to those
        // already there.
        sql_row r("T", c.dialect);
        every_type(r);
        EXPECT_EQ(sql_create_table(&r.opt, &r.dp, r.tbl.get()), c.expected);
    }
}

// MySQL counts VARCHAR columns at full size against its 65,535-byte row: the columns
// that no longer fit become TEXT.
TEST(SqlScript, MysqlWideColumnsShareTheRowLimit)
{
    // Counted at four bytes a character, one column takes 16,000 bytes, three take 48,000 and all
    // five would take 80,000. The fourth would bring the sum to 64,000, just under the limit, and
    // is already expected as text. Columns are served in order, so the first ones keep varchar.
    sql_row r("T", SQL_MYSQL);
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        r.add(name, COL_VARCHAR);
        r.tbl->columns[r.tbl->column_ct - 1].length = 4000;
    }
    EXPECT_EQ(sql_create_table(&r.opt, &r.dp, r.tbl.get()),
              "CREATE TABLE T (A varchar(4000),B varchar(4000),C varchar(4000),D text,E text);\n");
}

// A comes back after B, so comparing with the previous table alone would define it twice: the
// writer has to remember each table it has defined. The second part of A still gets a transaction
// of its own. Each CREATE TABLE stands outside the transactions, after the COMMIT of the table
// before.
TEST(SqlScript, DefinitionsComeOncePerTableBeforeItsRows)
{
    sql_row a1("A", SQL_POSTGRESQL);
    // Only a1's settings matter here, because script() takes the option of the first row.
    a1.opt.sql_ddl = true;
    a1.opt.out_charset = CS_UTF8;
    value_set_number(&a1.add("ID", COL_NUMBER), "1");
    a1.tbl->columns[0].not_null = 1;
    sql_row b("B", SQL_POSTGRESQL);
    set_text(b.add("NAME", COL_VARCHAR, CS_UTF8), "x");
    b.tbl->columns[0].length = 5;
    // A table whose rows come in two parts (partitions) is defined once.
    EXPECT_EQ(script({&a1, &b, &a1}),
              "SET client_encoding = 'UTF8';\n"
              "SET TIME ZONE 'UTC';\n"
              "CREATE TABLE A (ID numeric NOT NULL);\n"
              "BEGIN;\n"
              "INSERT INTO A (ID) VALUES (1);\n"
              "COMMIT;\n"
              "CREATE TABLE B (NAME varchar(5));\n"
              "BEGIN;\n"
              "INSERT INTO B (NAME) VALUES (E'x');\n"
              "COMMIT;\n"
              "BEGIN;\n"
              "INSERT INTO A (ID) VALUES (1);\n"
              "COMMIT;\n");
}

// A table's begin writes its CREATE TABLE even when no row follows, but it opens no transaction,
// so E has a definition and no BEGIN. A's open transaction is ended first, which puts its COMMIT
// before the definition of E. With sql_ddl off, E leaves no trace in the script.
TEST(SqlScript, TablesWithoutRowsAreCreatedAtTheirBegin)
{
    // Table A with a row, E without any, B with a row: each table's begin comes before
    // its rows, as the readers call it.
    for (bool ddl : {true, false}) {
        sql_row a("A", SQL_POSTGRESQL);
        a.opt.sql_ddl = ddl;
        a.opt.out_charset = CS_UTF8;
        value_set_number(&a.add("ID", COL_NUMBER), "1");
        sql_row e("E", SQL_POSTGRESQL);
        e.add("NAME", COL_VARCHAR, CS_UTF8);
        e.tbl->columns[0].length = 5;
        e.tbl->columns[0].not_null = 1;
        sql_row b("B", SQL_POSTGRESQL);
        value_set_number(&b.add("ID", COL_NUMBER), "2");
        option& opt = a.opt;
        FILE* f = std::tmpfile();
        opt.out->stream = f;
        for (sql_row* r : {&a, &e, &b}) {
            EXPECT_EQ(sql_script_table_begin(&opt, &r->dp, r->tbl.get()), RTN_OK);
            if (r != &e) {
                EXPECT_EQ(sql_script_row(&opt, &r->dp, r->tbl.get(), &r->rec), RTN_OK);
            }
        }
        EXPECT_EQ(sql_script_end(&opt), RTN_OK);
        // This has to be a std::string, because + can't join two plain literals; the expected text
        // below is chained from it.
        const std::string definitions = ddl ? "CREATE TABLE A (ID numeric);\n" : "";
        EXPECT_EQ(read_all(f), "SET client_encoding = 'UTF8';\n"
                               "SET TIME ZONE 'UTC';\n" +
                                   definitions + "BEGIN;\n"
                                   "INSERT INTO A (ID) VALUES (1);\n"
                                   "COMMIT;\n" +
                                   (ddl ? "CREATE TABLE E (NAME varchar(5) NOT NULL);\n"
                                          "CREATE TABLE B (ID numeric);\n"
                                        : "") +
                                   "BEGIN;\n"
                                   "INSERT INTO B (ID) VALUES (2);\n"
                                   "COMMIT;\n")
            << ddl;
        std::fclose(f);
        opt.out->stream = stdout;
    }
}

namespace {

std::string in_sjis(std::string text)
{
    qln_convert_charset(CS_UTF8, CS_SJIS, text);
    return text;
}

std::string repeated(const std::string& piece, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

}  // namespace

// PostgreSQL cuts names beyond 63 bytes without a word and MySQL refuses names beyond
// 64 characters: a DDL=Y script for them writes such a name as its start, "_" and a hash
// of the whole name, which fits and keeps names that share their start apart.
TEST(SqlScript, LongNamesAreShortenedToFitTheDatabase)
{
    const std::string kanji = "名";  // three bytes in UTF-8, two in Shift-JIS
    // A shortened name is its start, "_" and 8 hash digits: 54 + 1 + 8 = 63 bytes for PostgreSQL,
    // 55 + 1 + 8 = 64 characters for MySQL. Quotes don't count. Thirty kanji are 90 bytes in
    // UTF-8, so PostgreSQL keeps 54 / 3 = 18 of them, even in a Shift-JIS script where all thirty
    // would take only 60 bytes. After "AB", 17 kanji reach 2 + 51 = 53 bytes and another would
    // pass 54, so the start ends there.
    struct {
        const char* what;
        int dialect;
        int out_charset;
        bool ddl;
        std::string name;    // in UTF-8
        std::string prefix;  // of the written name (in the script's set, quotes and all); empty: written whole
    } cases[] = {
        {"63 bytes fit PostgreSQL", SQL_POSTGRESQL, CS_UTF8, true, std::string(63, 'A'), ""},
        {"64 bytes do not", SQL_POSTGRESQL, CS_UTF8, true, std::string(64, 'A'), std::string(54, 'A') + "_"},
        {"64 characters fit MySQL", SQL_MYSQL, CS_UTF8, true, std::string(64, 'A'), ""},
        {"65 do not", SQL_MYSQL, CS_UTF8, true, std::string(65, 'A'), std::string(55, 'A') + "_"},
        {"PostgreSQL counts UTF-8 bytes", SQL_POSTGRESQL, CS_UTF8, true, repeated(kanji, 30),
         "\"" + repeated(kanji, 18) + "_"},
        {"whatever the script's set", SQL_POSTGRESQL, CS_SJIS, true, repeated(kanji, 30),
         "\"" + in_sjis(repeated(kanji, 18)) + "_"},
        {"MySQL counts characters", SQL_MYSQL, CS_UTF8, true, repeated(kanji, 30), ""},
        {"a character is never cut", SQL_POSTGRESQL, CS_UTF8, true, "AB" + repeated(kanji, 30),
         "\"AB" + repeated(kanji, 17) + "_"},
        {"a lower-case name stays unquoted", SQL_POSTGRESQL, CS_UTF8, true, std::string(70, 'a'),
         std::string(54, 'a') + "_"},
        {"Oracle takes 128 bytes", SQL_ORACLE, CS_UTF8, true, std::string(128, 'A'), ""},
        {"without DDL=Y the user's tables are named as the user chose", SQL_POSTGRESQL, CS_UTF8, false,
         std::string(100, 'A'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sql_row r("T", c.dialect);
        r.opt.sql_ddl = c.ddl;
        r.opt.out_charset = c.out_charset;
        // The column holds its name in Shift-JIS, whatever the script's set, so the writer has to
        // convert it before it measures and writes it.
        const std::string held = in_sjis(c.name);
        r.add(held.c_str(), COL_NUMBER);
        std::string full;
        const std::string written = sql_column_name(&r.opt, r.tbl->columns[0], &full);
        std::string whole = c.name;
        qln_convert_charset(CS_UTF8, c.out_charset, whole);
        // A name that fits leaves full empty, which is how a caller can tell that nothing was
        // shortened. It still goes through the usual quoting, so the kanji name is compared in its
        // quoted form.
        if (c.prefix.empty()) {
            EXPECT_EQ(full, "");
            EXPECT_EQ(written, sql_quote_name(c.dialect, c.out_charset, whole));
            continue;
        }
        EXPECT_EQ(full, whole);
        // This must be an ASSERT: the lines below index into written and cut it at the prefix's
        // length, and substr throws when the text is shorter than that.
        ASSERT_EQ(written.substr(0, c.prefix.size()), c.prefix);
        const bool quoted = written[0] == '"';
        // The hash is what lies between the prefix, which includes any opening quote, and the
        // closing quote. For 18 kanji in UTF-8, written has 65 bytes and the prefix 56, so 65 - 56
        // - 1 = 8 remain.
        const std::string hash = written.substr(c.prefix.size(), written.size() - c.prefix.size() - (quoted ? 1 : 0));
        // The digits follow the case of the name. Upper-case digits after a lower-case start would
        // give a name of mixed case, which PostgreSQL keeps only inside quotes.
        const char* digits = c.name[0] == 'a' ? "0123456789abcdef" : "0123456789ABCDEF";
        EXPECT_EQ(hash.size(), 8u);
        EXPECT_EQ(hash.find_first_not_of(digits), std::string::npos) << hash;
    }
    // Names that share their first 63 bytes stay apart; a name comes out alike in every
    // script of the dialect.
    sql_row r("T", SQL_POSTGRESQL);
    r.opt.sql_ddl = true;
    r.opt.out_charset = CS_UTF8;
    // Both names are cut to the same 54 letters, so only a hash taken over the whole name can tell
    // them apart.
    r.add((std::string(63, 'A') + "_FIRST").c_str(), COL_NUMBER);
    r.add((std::string(63, 'A') + "_SECOND").c_str(), COL_NUMBER);
    const std::string first = sql_column_name(&r.opt, r.tbl->columns[0]);
    EXPECT_NE(first, sql_column_name(&r.opt, r.tbl->columns[1]));
    // The name is plain ASCII, with the same bytes in both sets, so the two results can be
    // compared directly.
    r.opt.out_charset = CS_EUC;
    EXPECT_EQ(sql_column_name(&r.opt, r.tbl->columns[0]), first);
}

// The CREATE TABLE and the INSERTs write a shortened name alike, and a comment line
// before the CREATE TABLE gives each whole name.
TEST(SqlScript, ShortenedNamesAreSaidInCommentsAndWrittenAlike)
{
    const std::string table_name(70, 'T');
    // At 65 characters this is just one over MySQL's limit, and the digit that sets it apart falls
    // in the part that is cut off.
    const std::string column_name = std::string(64, 'C') + "1";
    sql_row r(table_name.c_str(), SQL_MYSQL);
    r.opt.sql_ddl = true;
    r.opt.out_charset = CS_UTF8;
    value_set_number(&r.add(column_name.c_str(), COL_NUMBER), "7");
    value_set_number(&r.add("ID", COL_NUMBER), "8");
    // The hash isn't spelled out in this test. The short names are asked for first and put into
    // the expected script, which ties the comment lines, the CREATE TABLE and the INSERT to the
    // same two functions.
    const std::string short_table = sql_table_name(&r.opt, &r.dp, r.tbl.get());
    const std::string short_column = sql_column_name(&r.opt, r.tbl->columns[0]);
    ASSERT_EQ(short_table.size(), 64u);
    ASSERT_EQ(short_column.size(), 64u);
    // ID fits and so gets no comment line. Neither column has a precision, which gives both the
    // general decimal(65,27).
    EXPECT_EQ(script({&r}), "SET NAMES utf8mb4;\n"
                            "SET time_zone = '+00:00';\n"
                            "-- ." + table_name + " is created as " + short_table +
                                ": MySQL takes names of up to 64 characters\n"
                                "-- column " + column_name + " is written as " + short_column +
                                ": MySQL takes names of up to 64 characters\n"
                                "CREATE TABLE " + short_table + " (" + short_column + " decimal(65,27),ID decimal(65,27));\n"
                                "START TRANSACTION;\n"
                                "INSERT INTO " + short_table + " (" + short_column + ",ID) VALUES (7,8);\n"
                                "COMMIT;\n");
}
