// Rows cut straight into delimited text give the line that the parser and the CSV/TSV
// writer give, byte for byte, for both readers' row layouts; rows the direct way cannot
// take (damaged, too long) are left untouched to the parser, which reports them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/row_writer.h"
#include "core/records.h"
#include "core/text_buffer.h"
#include "datapump/export_filler.h"
#include "rows/row_text.h"
#include "values/charset_names.h"
#include "values/value.h"
#include "writers/csv_writer.h"

namespace {

struct column_kind {
    int type;
    int charset;
    int length;
};

// A value of a row: its stored bytes, or NULL.
struct entry {
    bool null;
    std::string bytes;
};

entry v(std::string bytes) { return entry{false, std::move(bytes)}; }
const entry NUL{true, {}};

struct row_case {
    const char* name;
    std::vector<column_kind> columns;
    std::vector<entry> entries;
    bool direct;  // whether the direct way takes the row in every run below
};

const int WIN1252 = qln_charset_code("WE8MSWIN1252");

std::string classic_row(const std::vector<entry>& entries)
{
    std::string row;
    for (const entry& e : entries) {
        if (e.null) {
            row += "\xFE\xFF";
            continue;
        }
        row += static_cast<char>(e.bytes.size() & 0xFF);
        row += static_cast<char>(e.bytes.size() >> 8);
        row += e.bytes;
    }
    return row;
}

std::string pump_row(const std::vector<entry>& entries)
{
    std::string row;
    for (const entry& e : entries) {
        if (e.null) {
            row += '\xFF';
            continue;
        }
        if (e.bytes.size() < 0xFE) {
            row += static_cast<char>(e.bytes.size());
        } else {
            row += '\xFE';
            row += static_cast<char>(e.bytes.size() >> 8);
            row += static_cast<char>(e.bytes.size() & 0xFF);
        }
        row += e.bytes;
    }
    return row;
}

struct run_case {
    const char* name;
    int out_charset;
    char delimiter;
    int date_format;
    const char* newline_char;
};

struct reader {
    const char* name;
    int dump_kind;
    row_parser parse;
    row_texter text;
    std::string (*layout)(const std::vector<entry>&);
};

const std::string DATE_2024 = std::string("\x78\x7C\x03\x0F\x0B\x1F\x3C", 7);  // 2024-03-15 10:30:59
const std::string LONG_TEXT(ROW_TEXT_LONGEST + 1, 'x');

const row_case ROWS[] = {
    {"plain",
     {{COL_NUMBER, CS_UTF8, 22}, {COL_VARCHAR, CS_UTF8, 40}, {COL_DATE, CS_UTF8, 7}, {COL_CHAR, CS_UTF8, 5}},
     {v("\xC2\x02\x18"), v("alpha bravo"), v(DATE_2024), v("abc  ")},
     true},
    {"nulls and left-out columns",
     {{COL_NUMBER, CS_UTF8, 22}, {COL_VARCHAR, CS_UTF8, 40}, {COL_DATE, CS_UTF8, 7}, {COL_VARCHAR, CS_UTF8, 9}},
     {NUL, v("x"), NUL},
     true},
    {"every column left out but the first", {{COL_VARCHAR, CS_UTF8, 9}, {COL_NUMBER, CS_UTF8, 22}}, {v("only")}, true},
    {"quotes and line breaks",
     {{COL_VARCHAR, CS_UTF8, 40}, {COL_VARCHAR, CS_UTF8, 40}},
     {v("say \"hi\""), v("one\r\ntwo\nthree\r")},
     true},
    {"non-ASCII text of several sets",
     {{COL_VARCHAR, CS_UTF8, 40}, {COL_NVARCHAR, CS_SJIS, 40}, {COL_VARCHAR, CS_EUC, 40}, {COL_CHAR, WIN1252, 8}},
     {v("caf\xC3\xA9"), v("\x93\xFA\x96\x7B"), v("\xC6\xFC\xCB\xDC"), v("na\xEFve \"q\"")},
     true},
    {"terminator within text and empty text",
     {{COL_VARCHAR, CS_UTF8, 40}, {COL_VARCHAR, CS_UTF8, 40}, {COL_CHAR, CS_UTF8, 4}},
     {v(std::string("ab\0cd", 5)), v(std::string("\0z", 2)), v("")},
     true},
    {"fixed text cut to its characters",
     {{COL_CHAR, CS_UTF8, 2}, {COL_NCHAR, CS_UTF8, 3}},
     {v("\xC3\xA9\xE6\x97\xA5xyz"), v("abcdef")},
     true},
    {"numbers of every shape",
     {{COL_NUMBER, CS_UTF8, 22},
      {COL_NUMBER, CS_UTF8, 22},
      {COL_FLOAT, CS_UTF8, 22},
      {COL_NUMBER, CS_UTF8, 22},
      {COL_NUMBER, CS_UTF8, 22}},
     {v("\x80"), v("\x3E\x60\x66"), v("\xC1\x02\x33"), v("\xBF\x0B"), v("\xC1\x02")},
     true},
    {"number with a digit out of range", {{COL_NUMBER, CS_UTF8, 22}}, {v("\xC2\x02\x70")}, false},
    {"dates short, sound and out of range",
     {{COL_DATE, CS_UTF8, 7}, {COL_DATE, CS_UTF8, 7}, {COL_DATE, CS_UTF8, 7}},
     {v("\x78\x7C\x03"), v(DATE_2024), v(std::string("\xC8\x64\x01\x01\x01\x01\x01", 7))},
     true},
    {"text over the direct way's longest", {{COL_VARCHAR, CS_UTF8, 32767}, {COL_NUMBER, CS_UTF8, 22}},
     {v(LONG_TEXT), v("\xC1\x02")}, false},
    {"date of eight bytes", {{COL_NUMBER, CS_UTF8, 22}, {COL_DATE, CS_UTF8, 7}}, {v("\xC1\x02"), v(DATE_2024 + "x")},
     false},
    {"number of fifty bytes", {{COL_NUMBER, CS_UTF8, 22}}, {v(std::string(50, '\x02'))}, false},
};

const run_case RUNS[] = {
    {"Shift-JIS out", CS_SJIS, ',', 0, ""},
    {"UTF-8 out, tabs, time", CS_UTF8, '\t', 2, ""},
    {"no conversion, compact date, breaks replaced", -1, ',', 1, "<br>"},
    {"UTF-8 out, breaks removed", CS_UTF8, ',', 0, "\x7F"},
};

const reader READERS[] = {
    {"classic", DUMP_KIND_CLASSIC, e2c_parse_export_record, e2c_text_export_record, classic_row},
    {"Data Pump", DUMP_KIND_DATAPUMP, e2c_parse_pump_record, e2c_text_pump_record, pump_row},
};

struct fixture_run {
    option opt{};
    std::unique_ptr<dump> dp = std::make_unique<dump>();
    std::unique_ptr<table> tbl = std::make_unique<table>();
    record rec{};

    fixture_run(const run_case& run, const row_case& row, int dump_kind)
    {
        option_setup(&opt);
        opt.out_charset = run.out_charset;
        opt.delimiter = run.delimiter;
        opt.date_format = run.date_format;
        std::snprintf(opt.newline_char, sizeof opt.newline_char, "%s", run.newline_char);
        bind_row_writer(&opt);
        dp->dump_type = dump_kind;
        tbl->charset = CS_UTF8;
        for (const column_kind& k : row.columns) {
            column& c = *table_next_column(tbl.get());
            c.type = k.type;
            c.charset_id = k.charset;
            c.length = k.length;
            ++tbl->column_ct;
        }
        EXPECT_EQ(values_reserve(&rec, tbl->column_ct), RTN_OK);
    }
    ~fixture_run() { values_free(&rec); }
};

TEST(RowText, LinesEqualTheParserAndWritersLines)
{
    for (const reader& r : READERS) {
        for (const run_case& run : RUNS) {
            for (const row_case& row : ROWS) {
                SCOPED_TRACE(std::string(r.name) + " / " + run.name + " / " + row.name);
                fixture_run f(run, row, r.dump_kind);
                const std::string bytes = r.layout(row.entries);
                const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
                f.dp->record_length = static_cast<int32_t>(bytes.size());

                row_text_plan plan;
                row_text_settle(plan, r.text, &f.opt, f.tbl.get());
                ASSERT_TRUE(plan.usable);
                text_buffer direct;
                direct.append("kept", 4);
                const bool taken = plan.texter(plan, &f.opt, f.dp.get(), f.tbl.get(), data, direct);
                EXPECT_EQ(taken, row.direct);

                text_buffer general;
                general.append("kept", 4);
                const int rc = r.parse(&f.opt, f.dp.get(), f.tbl.get(), data, &f.rec);
                if (rc == RTN_OK) csv_format_row(&f.opt, f.dp.get(), f.tbl.get(), &f.rec, general);
                if (taken) {
                    EXPECT_EQ(rc, RTN_OK);
                    EXPECT_EQ(std::string(direct.data(), direct.size()), std::string(general.data(), general.size()));
                } else {
                    EXPECT_EQ(std::string(direct.data(), direct.size()), "kept");
                }
            }
        }
    }
}

// The direct way only where the line is provably the writer's: otherwise the plan
// leaves every row to the parser.
TEST(RowText, PlanRefusesWhatItCannotWrite)
{
    const std::vector<column_kind> plain = {{COL_NUMBER, CS_UTF8, 22}, {COL_VARCHAR, CS_UTF8, 9}};
    const struct {
        const char* name;
        std::vector<column_kind> columns;
        void (*change)(option&, table&);
        bool usable;
    } cases[] = {
        {"plain", plain, [](option&, table&) {}, true},
        {"LOB column", {{COL_NUMBER, CS_UTF8, 22}, {COL_BLOB, CS_UTF8, 0}}, [](option&, table&) {}, false},
        {"RAW column", {{COL_RAW, CS_UTF8, 8}}, [](option&, table&) {}, false},
        {"TIMESTAMP column", {{COL_TIMESTAMP, CS_UTF8, 11}}, [](option&, table&) {}, false},
        {"custom DATE_FORMAT", {{COL_DATE, CS_UTF8, 7}}, [](option& o, table&) { o.date_format = 3; }, false},
        {"UTF-16 text to Shift-JIS", {{COL_NVARCHAR, CS_UTF16, 9}}, [](option&, table&) {}, false},
        {"data in another order", plain,
         [](option&, table& t) {
             t.data_order_ct = 2;
             t.data_order = {1, 0};
         },
         false},
        {"SQL output", plain, [](option& o, table&) { o.row_writer = nullptr; }, false},
        {"debug run", plain, [](option& o, table&) { o.is_debug = 1; }, false},
        {"table listing", plain, [](option& o, table&) { o.out_mode = OUT_MODE_LIST; }, false},
        {"masking run", plain, [](option& o, table&) { o.run_mode = RUN_MODE_MASK; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const row_case row{c.name, c.columns, {}, true};
        fixture_run f(RUNS[0], row, DUMP_KIND_CLASSIC);
        c.change(f.opt, *f.tbl);
        row_text_plan plan;
        row_text_settle(plan, e2c_text_export_record, &f.opt, f.tbl.get());
        EXPECT_TRUE(plan.settled);
        EXPECT_EQ(plan.usable, c.usable);
    }
}

}  // namespace
