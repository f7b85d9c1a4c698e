// CREATE TABLE statements into table records: declared types, numbers in parentheses,
// constraints, partitioning and the limits on names and columns.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>

#include "classic/ddl_parser.h"
#include "classic/ddl_tokenizer.h"

namespace {

// One declaration as it stands behind a column name, with the values expected in the column
// record. The last field is the expected type_text, which is rebuilt from the parsed type and not
// copied from the declaration.
struct type_case {
    const char* declaration;
    int type;
    int length;
    int precision;
    int scale;
    const char* text;
};

// A NUMBER's precision is expected in length as well, so NUMBER(10,2) gives 10, 10, 2, and a scale
// of zero disappears from the text. TIMESTAMP(6) keeps its 6 in length only, and the intervals
// drop their digits altogether. An unsupported type has an empty text.
const type_case TYPE_CASES[] = {
    {"NUMBER(10,2)", COL_NUMBER, 10, 10, 2, "NUMBER(10,2)"},
    {"NUMBER(4, 0)", COL_NUMBER, 4, 4, 0, "NUMBER(4)"},
    {"NUMBER", COL_NUMBER, 0, 0, 0, "NUMBER"},
    {"NUMBER(*,2)", COL_NUMBER, 2, 2, 0, "NUMBER(2)"},
    {"VARCHAR2(20 CHAR)", COL_VARCHAR, 20, 0, 0, "VARCHAR2(20)"},
    {"varchar2(9) NOT NULL ENABLE", COL_VARCHAR, 9, 0, 0, "VARCHAR2(9)"},
    {"CHAR(3)", COL_CHAR, 3, 0, 0, "CHAR(3)"},
    {"NCHAR(5)", COL_NCHAR, 5, 0, 0, "NCHAR(5)"},
    {"NVARCHAR2(30)", COL_NVARCHAR, 30, 0, 0, "NVARCHAR2(30)"},
    {"DATE", COL_DATE, 0, 0, 0, "DATE"},
    {"date", COL_NOT_SUPPORT, 0, 0, 0, ""},
    {"TIMESTAMP(6) WITH TIME ZONE", COL_TIMESTAMP, 6, 0, 0, "TIMESTAMP"},
    {"INTERVAL YEAR (2) TO MONTH", COL_INTERVAL_YEAR_MONTH, 0, 0, 0, "INTERVAL YEAR MONTH"},
    {"INTERVAL DAY (2) TO SECOND (6)", COL_INTERVAL_DAY_SECOND, 0, 0, 0, "INTERVAL DAY SECOND"},
    // As exp writes them, and INTEGER as other tools do: the table is read, not passed over.
    {"INTERVAL DAY(2) TO SECOND(6)", COL_INTERVAL_DAY_SECOND, 0, 0, 0, "INTERVAL DAY SECOND"},
    {"INTERVAL YEAR(2) TO MONTH", COL_INTERVAL_YEAR_MONTH, 0, 0, 0, "INTERVAL YEAR MONTH"},
    {"INTEGER", COL_NUMBER, 38, 38, 0, "NUMBER(38)"},
    {"integer NOT NULL ENABLE", COL_NUMBER, 38, 38, 0, "NUMBER(38)"},
    {"LONG RAW", COL_LONG_RAW, 0, 0, 0, "LONG RAW"},
    {"LONG", COL_LONG, 0, 0, 0, "LONG"},
    {"RAW(16)", COL_RAW, 16, 0, 0, "RAW(16)"},
    {"FLOAT(126)", COL_FLOAT, 126, 0, 0, "FLOAT(126)"},
    {"BLOB", COL_BLOB, 0, 0, 0, "BLOB"},
    {"CLOB", COL_CLOB, 0, 0, 0, "CLOB"},
    {"NCLOB", COL_NCLOB, 0, 0, 0, "NCLOB"},
    {"BFILE", COL_BFILE, 0, 0, 0, "BFILE"},
    {"ROWID", COL_ROWID, 0, 0, 0, "ROWID"},
    {"XMLTYPE", COL_NOT_SUPPORT, 0, 0, 0, ""},
};

class DeclaredType : public testing::TestWithParam<type_case> {};

// Calls ddl_fill_column directly, without the surrounding statement, so a failure points at the
// type rules and not at the splitting into columns.
TEST_P(DeclaredType, FillsTheColumn)
{
    const type_case& c = GetParam();
    // Each case gets a fresh table record, so the counters checked below reflect this one column.
    auto tbl = std::make_unique<table>();
    dump dp{};
    dp.env_charset = CS_UTF8;
    dp.tbl_charset = CS_UTF8;
    dp.nls_charset = CS_UTF16;
    column col{};
    ddl_fill_column(c.declaration, &dp, tbl.get(), &col);
    EXPECT_EQ(col.type, c.type);
    EXPECT_EQ(col.length, c.length);
    EXPECT_EQ(col.precision, c.precision);
    EXPECT_EQ(col.scale, c.scale);
    EXPECT_STREQ(col.type_text, c.text);
    // BFILE and unsupported types are counted in lob_column_ct together with the real LOB types.
    bool lob_group = c.type == COL_BLOB || c.type == COL_CLOB || c.type == COL_NCLOB ||
                     c.type == COL_BFILE || c.type == COL_NOT_SUPPORT;
    EXPECT_EQ(tbl->lob_column_ct, lob_group ? 1 : 0);
    // Only LONG RAW sets this flag; plain LONG leaves it at 0.
    EXPECT_EQ(tbl->is_long_taw, c.type == COL_LONG_RAW ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Declarations, DeclaredType, testing::ValuesIn(TYPE_CASES));

// Return code and table record travel together, because the tests also look at tables whose parse
// did not return RTN_OK.
struct parsed {
    int rc;
    std::unique_ptr<table> tbl = std::make_unique<table>();
};

parsed parse(const std::string& statement)
{
    option opt{};
    dump dp{};
    dp.env_charset = CS_UTF8;
    dp.tbl_charset = CS_UTF8;
    // The national character set differs from the other two, so a test can tell from charset_id
    // which one a column was given.
    dp.nls_charset = CS_UTF16;
    parsed p;
    // The option and dump records end with this function; only the table, owned by the result,
    // outlives it.
    p.rc = ddl_parse(&opt, statement, &dp, p.tbl.get());
    return p;
}

// The key constraint stands between two columns, so HIRED lands at index 3 only if the constraint
// adds no column. The commas in NUMBER(4, 0) and in the key's column list must not split a column
// either.
TEST(DdlParse, ColumnsConstraintsAndPartitioning)
{
    parsed p = parse(
        "CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4, 0) NOT NULL ENABLE, \"NOTE\" NCLOB, "
        "\"NAME\" NVARCHAR2(10), CONSTRAINT \"PK\" PRIMARY KEY (\"EMPNO\", \"NAME\") ENABLE, "
        "\"HIRED\" DATE)  PCTFREE 10 TABLESPACE \"USERS\" PARTITION BY RANGE (\"HIRED\") "
        "(PARTITION \"P1\" VALUES LESS THAN (1))");
    ASSERT_EQ(p.rc, RTN_OK);
    EXPECT_STREQ(p.tbl->name, "EMP");
    ASSERT_EQ(p.tbl->column_ct, 4);
    EXPECT_STREQ(p.tbl->columns[0].name, "EMPNO");
    EXPECT_STREQ(p.tbl->columns[3].name, "HIRED");
    EXPECT_EQ(p.tbl->columns[3].type, COL_DATE);
    // The N types take nls_charset, while EMPNO keeps the ordinary character set.
    EXPECT_EQ(p.tbl->columns[1].charset_id, CS_UTF16);
    EXPECT_EQ(p.tbl->columns[2].charset_id, CS_UTF16);
    EXPECT_EQ(p.tbl->columns[0].charset_id, CS_UTF8);
    EXPECT_EQ(p.tbl->lob_column_ct, 1);
    // The flag comes from the clause behind the closed column list; nothing there names
    // subpartitions.
    EXPECT_TRUE(p.tbl->is_partitioned);
    EXPECT_FALSE(p.tbl->is_subpartitioned);
}

// A column is mandatory only where its own constraint says NOT NULL and holds: named or
// not, behind a DEFAULT longer than the declaration's counted bytes, but not a NOT NULL
// inside a CHECK or a literal, nor one disabled or not validated (NULLs may be stored).
TEST(DdlParse, NotNullWhereTheColumnsOwnConstraintHolds)
{
    const std::string long_default(100, 'x');
    const std::pair<std::string, int> cases[] = {
        {"NUMBER(4, 0) NOT NULL ENABLE", 1},
        {"VARCHAR2(30) CONSTRAINT \"LOC_CITY_NN\" NOT NULL ENABLE", 1},
        {"DATE NOT NULL", 1},
        {"VARCHAR2(200) DEFAULT '" + long_default + "' NOT NULL ENABLE", 1},
        {"NUMBER NOT NULL ENABLE CONSTRAINT \"CK\" CHECK (\"C\" > 0) DISABLE", 1},
        {"NUMBER", 0},
        {"NUMBER NULL", 0},
        {"NUMBER CONSTRAINT \"CK\" CHECK (\"C\" IS NOT NULL) ENABLE", 0},
        {"VARCHAR2(20) DEFAULT 'NOT NULL'", 0},
        {"NUMBER NOT NULL DISABLE", 0},
        {"NUMBER NOT NULL ENABLE NOVALIDATE", 0},
    };
    for (const auto& [declaration, not_null] : cases) {
        // The second column proves two things: the declaration ended at the right comma, and the
        // flag of the first column did not carry over.
        parsed p = parse("CREATE TABLE \"T\" (\"C\" " + declaration + ", \"NEXT\" NUMBER)");
        ASSERT_EQ(p.rc, RTN_OK) << declaration;
        ASSERT_EQ(p.tbl->column_ct, 2) << declaration;
        EXPECT_EQ(p.tbl->columns[0].not_null, not_null) << declaration;
        EXPECT_EQ(p.tbl->columns[1].not_null, 0) << declaration;
    }
}

TEST(DdlParse, ColumnNamesStayWholeInMultibyteText)
{
    // "表" in Shift-JIS ends in 0x5C, the byte of a backslash.
    option opt{};
    // The dump is set up here because parse() fixes UTF-8. Only with CS_SJIS can the two bytes be
    // read as one character; taken alone, 0x5C could be mistaken for an escape of the closing
    // quote.
    dump dp{};
    dp.env_charset = CS_SJIS;
    dp.tbl_charset = CS_SJIS;
    auto tbl = std::make_unique<table>();
    std::string statement = "CREATE TABLE \"T\" (\"\x95\x5c\" VARCHAR2(4))";
    ASSERT_EQ(ddl_parse(&opt, statement, &dp, tbl.get()), RTN_OK);
    ASSERT_EQ(tbl->column_ct, 1);
    EXPECT_STREQ(tbl->columns[0].name, "\x95\x5c");
}

// Builds a table of NUMBER columns: 3 and "C" give "C", "C1" and "C2". The first name is free so
// that the name limit can be tested with the same helper.
std::string columns_statement(int columns, const std::string& first_name)
{
    std::string s = "CREATE TABLE \"T\" (";
    for (int i = 0; i < columns; ++i) {
        // The parentheses make " NUMBER" follow both branches; without them it would be added to
        // the later names only.
        s += (i == 0 ? "\"" + first_name + "\"" : ", \"C" + std::to_string(i) + "\"") + " NUMBER";
    }
    return s + ")";
}

struct limit_case {
    const char* what;
    std::string statement;
    int rc;
};

// The limits are 128 bytes for a name and 1000 columns, each tested at the last accepted value and
// one above it. Malformed statements give RTN_ERROR, so a caller can tell them from a mere
// overflow.
TEST(DdlParse, LimitsOnNamesColumnsAndDeclarations)
{
    const limit_case cases[] = {
        {"128-byte column name", columns_statement(1, std::string(128, 'A')), RTN_OK},
        {"129-byte column name", columns_statement(1, std::string(129, 'A')), RTN_OVERFLOW},
        {"1000 columns", columns_statement(1000, "C"), RTN_OK},
        {"1001 columns", columns_statement(1001, "C"), RTN_OVERFLOW},
        {"128-byte table name", "CREATE TABLE \"" + std::string(128, 'T') + "\" (\"A\" NUMBER)", RTN_OK},
        {"129-byte table name", "CREATE TABLE \"" + std::string(129, 'T') + "\" (\"A\" NUMBER)", RTN_OVERFLOW},
        {"long DEFAULT clause", "CREATE TABLE \"T\" (\"A\" VARCHAR2(10) DEFAULT '" + std::string(200, 'x') + "')",
         RTN_OK},
        {"empty declaration", "CREATE TABLE \"T\" (\"A\", \"B\" NUMBER)", RTN_ERROR},
        {"statement ends in a column", "CREATE TABLE \"T\" (\"A\" NUMBER", RTN_ERROR},
    };
    for (const limit_case& c : cases) {
        EXPECT_EQ(parse(c.statement).rc, c.rc) << c.what;
    }
    // Index 6 is the long DEFAULT case, so a case inserted before it must move this number. The
    // stored text ends with the type and holds nothing of the 200 bytes of the clause.
    parsed long_default = parse(cases[6].statement);
    EXPECT_STREQ(long_default.tbl->columns[0].type_text, "VARCHAR2(10)");
}

TEST(DdlParse, NameOverTheLimitLeavesTheTableWholeWithTheNameCut)
{
    option opt{};
    dump dp{};
    dp.env_charset = CS_UTF8;
    dp.tbl_charset = CS_UTF8;
    auto tbl = std::make_unique<table>();
    const std::string column(130, 'C');
    std::string over_limit;
    // Two names are too long, with 129 and 130 bytes, so the test can tell which one is reported.
    // A normal column follows the long one to show that parsing goes on.
    const std::string statement =
        "CREATE TABLE \"" + std::string(129, 'T') + "\" (\"A\" NUMBER, \"" + column + "\" DATE, \"B\" BLOB)";
    // Called directly because parse() does not pass the last argument, which receives the uncut
    // name.
    ASSERT_EQ(ddl_parse(&opt, statement, &dp, tbl.get(), &over_limit), RTN_OVERFLOW);
    EXPECT_EQ(over_limit, std::string(129, 'T'));  // the first one
    // The record holds the first 128 bytes, and RTN_OVERFLOW still leaves all three columns
    // filled.
    EXPECT_EQ(std::string(tbl->name), std::string(128, 'T'));
    ASSERT_EQ(tbl->column_ct, 3);
    EXPECT_EQ(std::string(tbl->columns[1].name), std::string(128, 'C'));
    EXPECT_EQ(tbl->columns[1].type, COL_DATE);
    EXPECT_EQ(tbl->lob_column_ct, 1);
}

TEST(DdlTokenizer, PunctuationWordsQuotesAndOperators)
{
    std::string text = "INSERT INTO \"A B\" ('it''s', :1) <= x;";
    int pos = 0;
    int depth = 0;
    int kind = 0;
    std::string token;
    std::vector<std::pair<std::string, int>> seen;
    // pos and depth carry the state from one call to the next, so they are set once before the
    // loop. Any nonzero return ends it.
    while (ddl_next_token(CS_UTF8, text.data(), static_cast<int>(text.size()), &pos, &token, &kind, &depth) == 0) {
        seen.emplace_back(token, kind);
    }
    // Quoted names and literals keep their quotes, and the doubled quote inside a literal stays
    // doubled. Brackets and commas are told by kind alone, with empty text, and the final
    // semicolon adds no token.
    std::vector<std::pair<std::string, int>> expected = {
        {"INSERT", DDL_TOKEN_WORD},   {"INTO", DDL_TOKEN_WORD},    {"\"A B\"", DDL_TOKEN_WORD},
        {"", DDL_TOKEN_OPEN},         {"'it''s'", DDL_TOKEN_LITERAL}, {"", DDL_TOKEN_COMMA},
        {":1", DDL_TOKEN_BIND},       {"", DDL_TOKEN_CLOSE},       {"<=", DDL_TOKEN_OPERATOR},
        {"x", DDL_TOKEN_WORD},
    };
    EXPECT_EQ(seen, expected);
    // The single pair of parentheses has been opened and closed again.
    EXPECT_EQ(depth, 0);
}

}  // namespace
