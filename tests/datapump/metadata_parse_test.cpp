/*
 * Feeds hand-built table documents to the Data Pump metadata parser and checks the table it fills,
 * its return codes and its messages. Most tests join column_item texts, wrap them with
 * metadata_document, pass the result through parse and read f.tbl back; one calls the type text
 * builder directly on a table filled by hand. A parse_fixture carries the option and the table, so
 * independent cases take a new one to start from a clean state. Names and messages are kept in
 * Shift-JIS: names are compared as bytes, messages after conversion to UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console_text.h"
#include "datapump/expdp_ddl.h"
#include "metadata_test_util.h"

namespace {

// Passes the size explicitly because a document may start with a zero byte. The outcome is left in
// f: the table in f.tbl, error texts in f.tbl->message or f.opt->out->message.
int parse(parse_fixture& f, const std::string& doc) { return e2c_parse_expdp_ddl(f.opt.get(), doc.c_str(), doc.size(), f.tbl.get()); }

// The expected messages are written in UTF-8 here, so the kept Shift-JIS text is converted before
// comparing.
std::string message_of(const char* sjis) { return sjis_to_utf8(sjis); }

TEST(MetadataParse, TableAndColumnFields)
{
    parse_fixture f;
    std::string items = column_item("ID", 2, "<LENGTH>22</LENGTH><PRECISION_NUM>6</PRECISION_NUM><SCALE>0</SCALE>"
                                             "<NOT_NULL>1</NOT_NULL><CHARSETID>0</CHARSETID>") +
                        column_item("NOTE", 1, "<LENGTH>40</LENGTH><NOT_NULL>0</NOT_NULL><CHARSETID>873</CHARSETID>") +
                        column_item("PRICE", 2, "<SEGCOL_NUM>3</SEGCOL_NUM><FLAGS>5</FLAGS><PRECISION_NUM>10</PRECISION_NUM>"
                                                "<SCALE>2</SCALE>");
    document_shape shape;
    // Blanks, tabs and line breaks around a name are trimmed, so this must read back as SCOTT.
    shape.owner = "\n   SCOTT \t";
    ASSERT_EQ(parse(f, metadata_document(items, shape)), 0) << f.tbl->message;
    const table& t = *f.tbl;
    EXPECT_STREQ(t.owner, "SCOTT");
    EXPECT_STREQ(t.name, "EMP");
    EXPECT_EQ(t.charset, CS_UTF8);
    EXPECT_EQ(t.nls_charset, CS_UTF16);
    EXPECT_EQ(t.endianness, 2);
    EXPECT_EQ(t.property, 536870912);
    EXPECT_FALSE(t.is_partitioned);
    // Fatal, since the columns are indexed below.
    ASSERT_EQ(t.column_ct, 3);
    EXPECT_EQ(t.lob_column_ct, 0);
    EXPECT_STREQ(t.columns[0].name, "ID");
    // Precision 6 with scale 0 prints without the scale; PRICE, with scale 2, prints both numbers.
    EXPECT_STREQ(t.columns[0].type_text, "NUMBER(6)");
    EXPECT_EQ(t.columns[0].not_null, 1);
    EXPECT_EQ(t.columns[0].length, 22);
    EXPECT_EQ(t.columns[0].charset_id, CS_UTF8);  // the table's
    EXPECT_STREQ(t.columns[1].type_text, "VARCHAR2(40)");
    EXPECT_EQ(t.columns[1].not_null, 0);
    EXPECT_EQ(t.columns[2].sort_key, 3);
    EXPECT_EQ(t.columns[2].flags, 5);
    EXPECT_STREQ(t.columns[2].type_text, "NUMBER(10,2)");
}

TEST(MetadataParse, TablePropertyFlagsPartitionsButNotTheFirstColumn)
{
    parse_fixture f;
    document_shape shape;
    // The same 0x800000 that marks the table as partitioned here selects the national type on a
    // column, so a leaked property would show in the column's type as well as in its property.
    shape.property = std::to_string(0x800000 | 0x20);
    // The first item carries no PROPERTY of its own: the table's must not become it.
    std::string item = "<COL_LIST_ITEM><NAME>C</NAME><TYPE_NUM>1</TYPE_NUM><LENGTH>8</LENGTH></COL_LIST_ITEM>";
    ASSERT_EQ(parse(f, metadata_document(item, shape)), 0);
    EXPECT_TRUE(f.tbl->is_partitioned);
    EXPECT_FALSE(f.tbl->is_subpartitioned);
    EXPECT_EQ(f.tbl->columns[0].type, COL_VARCHAR);
    EXPECT_EQ(f.tbl->columns[0].property, 0);
}

// The first three fields go into the document; the rest is what the parser must make of them.
struct type_case {
    int type_num;
    int property;
    int charset_id;  // CHARSETID element
    int type;
    const char* text;
    // How many LOB columns the table then counts. LONG RAW is counted as one and also sets
    // is_long_taw, while BFILE is not counted.
    int lob_ct;
    int long_taw;
    // CHARSETID 873 gives CS_UTF8, 830 CS_EUC, 832 CS_SJIS and 2000 CS_UTF16; 0 falls back to the
    // table's own, which is CS_UTF8 here.
    int column_charset;
};

TEST(MetadataParse, TypeNumbersMapToColumnTypes)
{
    // Every case has LENGTH 20, in bytes: VARCHAR2 shows 20, but NVARCHAR2 and NCHAR show 10
    // because their UTF-16 characters take two bytes each. The property matters next to the type
    // number: 128 turns type 23 into BLOB, yet 129 leaves it RAW, and 0x800001 does not make type
    // 1 national while 0x800000 does.
    const type_case cases[] = {
        {1, 0, 873, COL_VARCHAR, "VARCHAR2(20)", 0, 0, CS_UTF8},
        {1, 0x800000, 2000, COL_NVARCHAR, "NVARCHAR2(10)", 0, 0, CS_UTF16},
        {1, 0x800001, 873, COL_VARCHAR, "VARCHAR2(20)", 0, 0, CS_UTF8},
        {96, 0, 830, COL_CHAR, "CHAR(20)", 0, 0, CS_EUC},
        {96, 0x800000, 2000, COL_NCHAR, "NCHAR(10)", 0, 0, CS_UTF16},
        {2, 0, 0, COL_NUMBER, "NUMBER", 0, 0, CS_UTF8},
        {8, 0, 832, COL_LONG, "LONG", 0, 0, CS_SJIS},
        {11, 0, 0, COL_ROWID, "ROWID", 0, 0, CS_UTF8},
        {69, 0, 0, COL_ROWID, "ROWID", 0, 0, CS_UTF8},
        {208, 0, 0, COL_ROWID, "ROWID", 0, 0, CS_UTF8},
        {12, 0, 0, COL_DATE, "DATE", 0, 0, CS_UTF8},
        {23, 0, 0, COL_RAW, "RAW(20)", 0, 0, CS_UTF8},
        {23, 128, 0, COL_BLOB, "BLOB", 1, 0, CS_UTF8},
        {23, 129, 0, COL_RAW, "RAW(20)", 0, 0, CS_UTF8},
        {111, 128, 0, COL_BLOB, "BLOB", 1, 0, CS_UTF8},
        {121, 0, 0, COL_RAW, "RAW(20)", 0, 0, CS_UTF8},
        {24, 0, 0, COL_LONG_RAW, "LONG RAW", 1, 1, CS_UTF8},
        {58, 0, 0, COL_LONG_RAW, "LONG RAW", 1, 1, CS_UTF8},
        {100, 0, 0, COL_BINARY_FLOAT, "BINARY_FLOAT", 0, 0, CS_UTF8},
        {101, 0, 0, COL_BINARY_DOUBLE, "BINARY_DOUBLE", 0, 0, CS_UTF8},
        {112, 128, 873, COL_CLOB, "CLOB", 1, 0, CS_UTF8},
        {112, 128, 2000, COL_NCLOB, "NCLOB", 1, 0, CS_UTF16},
        {113, 128, 0, COL_BLOB, "BLOB", 1, 0, CS_UTF8},
        {114, 0, 0, COL_BFILE, "BFILE", 0, 0, CS_UTF8},
        {122, 0x80, 0, COL_BLOB, "BLOB", 1, 0, CS_UTF8},
        {123, 0, 0, COL_BLOB, "BLOB", 1, 0, CS_UTF8},
        {122, 0x81, 0, COL_RAW, "RAW(20)", 0, 0, CS_UTF8},
        {180, 0, 0, COL_TIMESTAMP, "TIMESTAMP", 0, 0, CS_UTF8},
        {181, 0, 0, COL_TIMESTAMP_TZ, "TIMESTAMP WITH TIME ZONE", 0, 0, CS_UTF8},
        {231, 0, 0, COL_TIMESTAMP_LOCAL_TZ, "TIMESTAMP WITH LOCAL TIME ZONE", 0, 0, CS_UTF8},
        {182, 0, 0, COL_INTERVAL_YEAR_MONTH, "INTERVAL YEAR TO MONTH", 0, 0, CS_UTF8},
        {183, 0, 0, COL_INTERVAL_DAY_SECOND, "INTERVAL DAY TO SECOND", 0, 0, CS_UTF8},
    };
    for (const auto& c : cases) {
        parse_fixture f;
        std::string more = "<LENGTH>20</LENGTH><CHARSETID>" + std::to_string(c.charset_id) + "</CHARSETID>";
        // A ROWID after an ordinary column must not end the table either.
        std::string items = column_item("K", 2) + column_item("C", c.type_num, more, c.property);
        SCOPED_TRACE(c.type_num);
        ASSERT_EQ(parse(f, metadata_document(items)), 0) << f.tbl->message << f.opt->out->message;
        const column& col = f.tbl->columns[1];
        EXPECT_EQ(col.type, c.type);
        EXPECT_STREQ(col.type_text, c.text);
        EXPECT_EQ(col.charset_id, c.column_charset);
        EXPECT_EQ(f.tbl->lob_column_ct, c.lob_ct);
        EXPECT_EQ(f.tbl->is_long_taw, c.long_taw);
    }
}

TEST(MetadataParse, NumberTypeTexts)
{
    // The scale shows only when it is positive and a precision is present: 5 with -2 gives
    // NUMBER(5), and a scale alone gives NUMBER. A precision that is not a number counts as none,
    // and white space around the digits is ignored.
    struct number_case {
        const char* elements;
        const char* text;
    } cases[] = {
        {"", "NUMBER"},
        {"<PRECISION_NUM>5</PRECISION_NUM><SCALE>0</SCALE>", "NUMBER(5)"},
        {"<PRECISION_NUM>5</PRECISION_NUM><SCALE>-2</SCALE>", "NUMBER(5)"},
        {"<PRECISION_NUM>12</PRECISION_NUM><SCALE>4</SCALE>", "NUMBER(12,4)"},
        {"<SCALE>0</SCALE>", "NUMBER"},
        {"<PRECISION_NUM>x</PRECISION_NUM>", "NUMBER"},
        {"<PRECISION_NUM>38 </PRECISION_NUM><SCALE>\n 3</SCALE>", "NUMBER(38,3)"},
    };
    for (const auto& c : cases) {
        parse_fixture f;
        ASSERT_EQ(parse(f, metadata_document(column_item("N", 2, c.elements))), 0);
        EXPECT_STREQ(f.tbl->columns[0].type_text, c.text) << c.elements;
    }
}

TEST(MetadataParse, UnsupportedTypesSkipTheTable)
{
    parse_fixture f;
    // One unknown type number rejects the whole table, although column A before it is fine; the
    // message names the number and the column.
    std::string items = column_item("A", 2) + column_item("B", 9);
    EXPECT_EQ(parse(f, metadata_document(items)), RTN_UNSUPPORTED);
    EXPECT_EQ(message_of(f.tbl->message), "ERROR: 内部処理エラー(e2c_dump_value() not support type TYPE_NUM=9) カラム名: (B)");

    parse_fixture g;
    // A TYPEMD element describes a user-defined type and has an OWNER_NAME of its own, which must
    // not overwrite the table's owner.
    std::string typemd = "<TYPEMD><OWNER_NAME>MDSYS</OWNER_NAME></TYPEMD>";
    // Here the table is accepted: the column stays in it, marked COL_NOT_SUPPORT, so the other
    // columns of such a table can still be read.
    EXPECT_EQ(parse(g, metadata_document(column_item("U", 121, typemd, 128))), 0);
    EXPECT_EQ(g.tbl->columns[0].type, COL_NOT_SUPPORT);
    EXPECT_STREQ(g.tbl->columns[0].type_text, "USER DEFINED TYPE");
    EXPECT_STREQ(g.tbl->owner, "SCOTT");  // the type's owner is not the table's

    // The same TYPEMD on a NUMBER column is refused, so the element is accepted only together with
    // a fitting type number.
    parse_fixture h;
    EXPECT_EQ(parse(h, metadata_document(column_item("U", 2, typemd))), RTN_UNSUPPORTED);
    EXPECT_NE(h.tbl->message[0], '\0');
}

TEST(MetadataParse, DroppedAndHiddenColumnsAreNotCounted)
{
    // Carries a precision, a scale and flags on purpose: if they stayed in the slot, column B
    // would later read NUMBER(9,3) with flags 72.
    const std::string numeric = "<PRECISION_NUM>9</PRECISION_NUM><SCALE>3</SCALE><FLAGS>72</FLAGS>";
    // Ten items, four of them kept. GONE1 is dropped for its FLAGS, GONE2 to GONE5 for their
    // PROPERTY, and SYS_NC00005$ is hidden by its name. SYS_NC_X and SYS_NC00007$X only resemble
    // that name, having no digits or something after the dollar sign, and stay as ordinary
    // columns.
    std::string items = column_item("A", 1, "<LENGTH>4</LENGTH>") + column_item("GONE1", 2, numeric) +
                        column_item("SYS_NC00005$", 2, "<PRECISION_NUM>9</PRECISION_NUM><SCALE>3</SCALE>") +
                        column_item("GONE2", 2, "<SCALE>3</SCALE>", 12) + column_item("GONE3", 1, "", 552) +
                        column_item("GONE4", 1, "", 65832) + column_item("GONE5", 1, "", 196904) +
                        column_item("B", 2) + column_item("SYS_NC_X", 1, "<LENGTH>3</LENGTH>") +
                        column_item("SYS_NC00007$X", 1, "<LENGTH>3</LENGTH>");
    parse_fixture f;
    ASSERT_EQ(parse(f, metadata_document(items)), 0);
    const table& t = *f.tbl;
    ASSERT_EQ(t.column_ct, 4);
    EXPECT_STREQ(t.columns[0].name, "A");
    EXPECT_STREQ(t.columns[1].name, "B");
    // Nothing of the dropped or hidden columns that used the slot before carries over.
    EXPECT_STREQ(t.columns[1].type_text, "NUMBER");
    EXPECT_EQ(t.columns[1].flags, 0);
    EXPECT_EQ(t.columns[1].property, 0);
    EXPECT_STREQ(t.columns[2].name, "SYS_NC_X");
    EXPECT_STREQ(t.columns[3].name, "SYS_NC00007$X");
}

TEST(MetadataParse, ColumnLimit)
{
    // Names run from C0, so the last of MAX_COLUMNS columns is C999.
    auto items = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += column_item(std::string("C").append(std::to_string(i)), 2);
        return s;
    };
    parse_fixture f;
    // Exactly MAX_COLUMNS must still fit; one more gives RTN_OVERFLOW and not a table cut to the
    // limit.
    ASSERT_EQ(parse(f, metadata_document(items(MAX_COLUMNS))), 0);
    EXPECT_EQ(f.tbl->column_ct, MAX_COLUMNS);
    EXPECT_STREQ(f.tbl->columns[MAX_COLUMNS - 1].name, "C999");

    parse_fixture g;
    EXPECT_EQ(parse(g, metadata_document(items(MAX_COLUMNS + 1))), RTN_OVERFLOW);
    EXPECT_EQ(message_of(g.tbl->message), "ERROR: 内部処理エラー(e2c_dump_value() XMLSEC_COL_LIST_ITEM overflow)");

    // A hidden column beyond the limit has no slot either.
    parse_fixture h;
    EXPECT_EQ(parse(h, metadata_document(items(MAX_COLUMNS) + column_item("SYS_NC00001$", 2))), RTN_OVERFLOW);
}

TEST(MetadataParse, NameLimits)
{
    // NAME_LEN is the longest length accepted, in bytes and without the terminating zero.
    const std::string longest(NAME_LEN, 'N');
    const std::string too_long(NAME_LEN + 1, 'N');
    const std::string name_overflow = "ERROR: 内部処理エラー(e2c_dump_value() XMLSEC_NAME overflow)";
    // The second case is longer than NAME_LEN as written but fits once trimmed, so the limit has
    // to apply to the trimmed name. Table and column names share one overflow message, while the
    // owner has its own.
    struct name_case {
        std::string owner, name, column;
        int rc;
        std::string message;
    } cases[] = {
        {longest, longest, longest, 0, ""},
        {"  " + longest + "\n", longest, longest, 0, ""},
        {too_long, "T", "C", RTN_OVERFLOW, "ERROR: 内部処理エラー(e2c_dump_value() OWNER_NAME overflow)"},
        {"O", too_long, "C", RTN_OVERFLOW, name_overflow},
        {"O", "T", too_long, RTN_OVERFLOW, name_overflow},
    };
    for (const auto& c : cases) {
        parse_fixture f;
        document_shape shape;
        shape.owner = c.owner;
        shape.name = c.name;
        EXPECT_EQ(parse(f, metadata_document(column_item(c.column, 2), shape)), c.rc);
        EXPECT_EQ(message_of(f.tbl->message), c.message);
        if (c.rc == 0) {
            // The longest name must come back whole, not shortened by a byte to make room for the
            // terminator.
            EXPECT_EQ(f.tbl->owner, longest);
            EXPECT_EQ(f.tbl->columns[0].name, longest);
        }
    }
}

TEST(MetadataParse, NamesAreConvertedToShiftJis)
{
    // The owner, table and column names each start with the same stored bytes. Example: 0xC4 is a
    // Cyrillic letter in CL8MSWIN1251 and becomes 0x84 0x44, but in WE8MSWIN1252 it is a Latin
    // letter that Shift-JIS lacks, so its UTF-8 bytes 0xC3 0x84 are kept.
    struct charset_case {
        const char* charset_element;
        // The table's charset before the parse. The two CS_UTF8 presets must give way to the
        // CHARSET element; CS_EUC has to survive because its document has none.
        int preset;
        std::string name;  // as stored in the dump
        std::string sjis;  // as kept: Shift-JIS, or the UTF-8 carried between marks
        bool carried = false;
    } cases[] = {
        {"<CHARSET>AL32UTF8</CHARSET>", 0, "\xE5\x88\x97\xE3\x81\x82", "\x97\xF1\x82\xA0"},
        {"<CHARSET>JA16EUC</CHARSET>", 0, "\xA4\xA2X", "\x82\xA0X"},
        {"<CHARSET>JA16SJIS</CHARSET>", 0, "\x82\xA0", "\x82\xA0"},
        {"<CHARSET>CL8MSWIN1251</CHARSET>", CS_UTF8, "\xC4Z", "\x84\x44Z"},  // code page 932 holds Cyrillic
        // It lacks the Latin letters: their UTF-8 is carried between the marks.
        {"<CHARSET>WE8MSWIN1252</CHARSET>", CS_UTF8, "\xC4Z", "\xC3\x84Z", true},
        {"", CS_EUC, "\xA4\xA2", "\x82\xA0"},  // no CHARSET: the preset one holds
    };
    for (const auto& c : cases) {
        parse_fixture f;
        f.tbl->charset = c.preset;
        document_shape shape;
        shape.charset = c.charset_element;
        shape.owner = c.name;
        // Different suffixes on the table and column names show up any mix-up between the three.
        shape.name = c.name + "T";
        ASSERT_EQ(parse(f, metadata_document(column_item(c.name + "C", 2), shape)), 0) << c.charset_element;
        // The marks enclose the whole name, plain letters included: the carried column name is
        // 0xFE, 0xC3 0x84, Z, C, 0xFF.
        auto kept = [&](const std::string& suffix) {
            return c.carried ? "\xFE" + c.sjis + suffix + "\xFF" : c.sjis + suffix;
        };
        EXPECT_EQ(f.tbl->owner, kept("")) << c.charset_element;
        EXPECT_EQ(f.tbl->name, kept("T")) << c.charset_element;
        EXPECT_EQ(f.tbl->columns[0].name, kept("C")) << c.charset_element;
    }
}

TEST(MetadataParse, MalformedDocuments)
{
    // Documents that start with a zero byte need the explicit length, or the string would end up
    // empty. A text without any element is RTN_NOTFOUND and a surplus end tag RTN_INVALID, but a
    // text that merely stops early returns 0.
    struct doc_case {
        const char* title;
        std::string text;
        int rc;
    } cases[] = {
        {"declaration only", std::string("\0\xb2<?xml", 7), RTN_NOTFOUND},
        {"no element after the declaration", std::string("\0\xb2<?xml version=\"1.0\"?>   ", 27), RTN_NOTFOUND},
        {"empty", "", RTN_NOTFOUND},
        {"stray end tag", metadata_document(column_item("A", 2)) + "</ROWSET>", RTN_INVALID},
        {"cut inside the column list", metadata_document(column_item("A", 2)).substr(0, 300), 0},
    };
    for (const auto& c : cases) {
        parse_fixture f;
        EXPECT_EQ(parse(f, c.text), c.rc) << c.title;
    }
}

TEST(MetadataParse, ColumnWithoutTypeTextEndsTheRun)
{
    // The result is the negated column index, as in 3 giving -3, except that 0, 9 and 16 give
    // RTN_ERROR. Index 0 negated would still be 0 and read as success.
    struct text_case {
        int index;
        int rc;
    } cases[] = {{0, RTN_ERROR}, {1, -1}, {3, -3}, {9, RTN_ERROR}, {16, RTN_ERROR}, {17, -17}};
    for (const auto& c : cases) {
        parse_fixture f;
        f.tbl->column_ct = 20;
        // column_ct and the vector are set separately here, as no parse does it, and must agree
        // because the builder goes by the count.
        f.tbl->columns.resize(20);
        for (int i = 0; i < 20; ++i) f.tbl->columns[i].type = COL_DATE;
        // The only column without a type text; the DATE columns around it have one, so the index
        // reported must be this one.
        f.tbl->columns[c.index].type = COL_FLOAT;
        EXPECT_EQ(expdp_build_type_texts(f.opt.get(), f.tbl.get()), c.rc) << c.index;
        EXPECT_STREQ(f.tbl->columns[c.index].type_text, "*** unknown ***");
        EXPECT_EQ(message_of(f.opt->out->message), "ERROR: 内部処理エラー(e2c_parse_expdp_ddl() [" +
                                                   std::to_string(c.index) + "] RTN_NOTSUPPORT_TYPE=6)");
    }
}

TEST(MetadataParse, MasterTable)
{
    // X takes column 0, so the name at place i in this list is column i + 1: BASE_OBJECT_NAME is
    // at place 4 and must be found at 5. The lower and mixed case names check that the table is
    // still recognised with them.
    const char* job[] = {"PROCESS_ORDER", "scn",  "Seed", "OPERATION", "BASE_OBJECT_NAME", "BASE_OBJECT_SCHEMA",
                         "BASE_OBJECT_TYPE", "PARTITION_NAME", "SUBPARTITION_NAME", "COMPLETED_ROWS"};
    std::string items = column_item("X", 2);
    for (const char* name : job) items += column_item(name, 1);
    parse_fixture f;
    ASSERT_EQ(parse(f, metadata_document(items)), 0);
    expdp_master_columns at{};
    ASSERT_TRUE(e2c_is_master_table(f.tbl.get(), &at));
    EXPECT_EQ(at.base_object_name, 5);
    EXPECT_EQ(at.base_object_schema, 6);
    EXPECT_EQ(at.base_object_type, 7);
    EXPECT_EQ(at.partition_name, 8);
    EXPECT_EQ(at.subpartition_name, 9);
    EXPECT_EQ(at.completed_rows, 10);
    EXPECT_EQ(at.process_order, 1);

    // Lowering the count hides the last column without touching the vector. The second argument
    // may be null when only the answer is wanted.
    f.tbl->column_ct -= 1;  // without COMPLETED_ROWS
    EXPECT_FALSE(e2c_is_master_table(f.tbl.get(), nullptr));
}

}  // namespace
