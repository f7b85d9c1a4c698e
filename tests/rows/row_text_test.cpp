// Rows cut straight into delimited text give the line that the parser and the CSV/TSV
// writer give, byte for byte, for both readers' row layouts; rows the direct way cannot
// take (damaged, too long) are left untouched to the parser, which reports them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "classic/classic_driver.h"
#include "classic/row_writer.h"
#include "core/records.h"
#include "core/run_output.h"
#include "core/text_buffer.h"
#include "datapump/datapump_driver.h"
#include "datapump/export_filler.h"
#include "rows/row_hooks.h"
#include "rows/row_text.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"
#include "tests/support/files.h"
#include "tools/fixture/fixture_file.h"
#include "values/charset_names.h"
#include "values/value.h"
#include "writers/csv_pipeline.h"
#include "writers/csv_writer.h"
#include "writers/table_bounds.h"

namespace {

struct column_kind {
    int type;
    int charset;
    int length;
};

// A value of a row: its stored bytes, or NULL.
struct entry {
    // When true, bytes is ignored and the layouts write just their NULL mark.
    bool null;
    std::string bytes;
};

// A literal passed straight in ends at its first zero byte, so values that contain one must be
// built as a std::string with an explicit length.
entry v(std::string bytes) { return entry{false, std::move(bytes)}; }
const entry NUL{true, {}};

struct row_case {
    const char* name;
    std::vector<column_kind> columns;
    std::vector<entry> entries;
    bool direct;  // whether the direct way takes the row in every run below
};

const int WIN1252 = qln_charset_code("WE8MSWIN1252");

// The classic layout: a two-byte length, low byte first, then the bytes, with FE FF for NULL. A
// value of 300 bytes starts with 2C 01. No end mark is written, so whoever reads the row must be
// told its length.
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

// The Data Pump layout: one length byte up to 253, or FE and two bytes with the high one first,
// and FF for NULL. A value of 253 bytes starts with FD, one of 254 with FE 00 FE and one of 300
// with FE 01 2C.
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

// The settings that shape a line. The newline_char text stands in for line breaks in values; empty
// leaves them as they are, and the last of the runs below has them removed.
struct run_case {
    const char* name;
    int out_charset;
    char delimiter;
    int date_format;
    const char* newline_char;
};

// Ties together what belongs to one reader: its parser, its direct way and the layout both of them
// read. A mismatch here would feed one reader the other's rows.
struct reader {
    const char* name;
    int dump_kind;
    row_parser parse;
    row_texter text;
    std::string (*layout)(const std::vector<entry>&);
};

// Century and year are stored plus 100 and the time parts plus 1: 0x78 is 120 for 20, 0x7C is 124
// for 24, and 0x0B is 11 for hour 10. The explicit length of 7 fixes the value's size whatever
// bytes it holds.
const std::string DATE_2024 = std::string("\x78\x7C\x03\x0F\x0B\x1F\x3C", 7);  // 2024-03-15 10:30:59
// One byte past the limit, the shortest text that must be left to the parser.
const std::string LONG_TEXT(ROW_TEXT_LONGEST + 1, 'x');

// Each case runs with both readers and all settings of RUNS, so its direct flag must hold for
// every combination. Fewer entries than columns means that the last columns are left out of the
// stored row, which must read like NULLs.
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
    // A short last text is read as the sixteen bytes up to its end.
    {"short last text behind a long one", {{COL_VARCHAR, CS_UTF8, 40}, {COL_VARCHAR, CS_UTF8, 9}},
     {v("a first text of some length"), v("tail")}, true},
    {"short last text to quote behind a long one", {{COL_VARCHAR, CS_UTF8, 40}, {COL_VARCHAR, CS_UTF8, 9}},
     {v("a first text of some length"), v("t\"l")}, true},
    {"control bytes in text", {{COL_VARCHAR, CS_UTF8, 40}, {COL_VARCHAR, CS_UTF8, 40}, {COL_NVARCHAR, CS_UTF8, 40}},
     {v("a\tb"), v("x\x01y\x0Cz"), v("\x0B")}, true},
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
    // Seven date bytes, a fraction of four (123456789, 500000000 and 0 nanoseconds), and
    // two zone bytes that are not shown.
    {"timestamps of each kind and length",
     {{COL_TIMESTAMP, CS_UTF8, 11},
      {COL_TIMESTAMP_TZ, CS_UTF8, 13},
      {COL_TIMESTAMP_LOCAL_TZ, CS_UTF8, 11},
      {COL_TIMESTAMP, CS_UTF8, 11}},
     {v(DATE_2024), v(DATE_2024 + std::string("\x07\x5B\xCD\x15\x14\x3C", 6)),
      v(DATE_2024 + std::string("\x1D\xCD\x65\x00", 4)), v(DATE_2024 + std::string(4, '\0'))},
     true},
    {"timestamp of a year past 9999", {{COL_TIMESTAMP, CS_UTF8, 11}},
     {v(std::string("\xC8\x64\x01\x01\x01\x01\x01\x00\x00\x00\x01", 11))}, true},
    {"timestamp of nine bytes", {{COL_NUMBER, CS_UTF8, 22}, {COL_TIMESTAMP, CS_UTF8, 11}},
     {v("\xC1\x02"), v(DATE_2024 + "xy")}, false},
    {"timestamp of a whole second's fraction", {{COL_TIMESTAMP, CS_UTF8, 11}},
     {v(DATE_2024 + std::string("\x3B\x9A\xCA\x00", 4))}, false},
};

// Together the runs vary the conversion (-1 means none), the delimiter, the date format and the
// treatment of line breaks, so one row is checked against several line shapes.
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

// A table of the case's columns, a record for the parser and options for one run, set up without
// any dump file. The destructor releases the record's values and the options.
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
        // Needed for a usable plan: the tests below show that a run without a row writer leaves
        // the rows to the parser.
        bind_row_writer(&opt);
        dp->dump_type = dump_kind;
        tbl->charset = CS_UTF8;
        for (const column_kind& k : row.columns) {
            column& c = *table_next_column(tbl.get());
            c.type = k.type;
            c.charset_id = k.charset;
            c.length = k.length;
            // The count is raised here, after the slot is fetched and filled, so the next call
            // gives the next column.
            ++tbl->column_ct;
        }
        EXPECT_EQ(values_reserve(&rec, tbl->column_ct), RTN_OK);
    }
    ~fixture_run()
    {
        values_free(&rec);
        option_teardown(&opt);
    }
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
                // The layouts carry no end mark, so both ways learn from this length where the row
                // stops and which last columns were left out.
                f.dp->record_length = static_cast<int32_t>(bytes.size());

                row_text_plan plan;
                row_text_settle(plan, r.text, &f.opt, f.tbl.get());
                ASSERT_TRUE(plan.usable);
                text_buffer direct;
                // Both buffers start with the same four bytes. A taken row must be added behind
                // them, and a refused one must leave exactly these four, even if the trouble comes
                // in a later column after text was already produced.
                direct.append("kept", 4);
                const bool taken = plan.texter(plan, &f.opt, f.dp.get(), f.tbl.get(), data, direct);
                EXPECT_EQ(taken, row.direct);

                text_buffer general;
                general.append("kept", 4);
                const int rc = r.parse(&f.opt, f.dp.get(), f.tbl.get(), data, &f.rec);
                // A damaged row may fail in the parser. It is then not formatted, and the
                // comparison below is skipped because the direct way refused it too.
                if (rc == RTN_OK) csv_format_row(&f.opt, f.dp.get(), f.tbl.get(), &f.rec, general);
                if (taken) {
                    // A row that the direct way takes must also be sound for the parser; otherwise
                    // an error would go unreported.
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
        // Applied after the fixture's normal setup, so each case differs from a plain run in its
        // columns or in this one change.
        void (*change)(option&, table&);
        bool usable;
    } cases[] = {
        {"plain", plain, [](option&, table&) {}, true},
        {"LOB column", {{COL_NUMBER, CS_UTF8, 22}, {COL_BLOB, CS_UTF8, 0}}, [](option&, table&) {}, false},
        {"RAW column", {{COL_RAW, CS_UTF8, 8}}, [](option&, table&) {}, false},
        {"TIMESTAMP columns of each kind",
         {{COL_TIMESTAMP, CS_UTF8, 11}, {COL_TIMESTAMP_TZ, CS_UTF8, 13}, {COL_TIMESTAMP_LOCAL_TZ, CS_UTF8, 11}},
         [](option&, table&) {}, true},
        {"INTERVAL column", {{COL_INTERVAL_DAY_SECOND, CS_UTF8, 11}}, [](option&, table&) {}, false},
        {"custom DATE_FORMAT", {{COL_DATE, CS_UTF8, 7}}, [](option& o, table&) { o.date_format = 3; }, false},
        {"UTF-16 text to Shift-JIS", {{COL_NVARCHAR, CS_UTF16, 9}}, [](option&, table&) {}, false},
        {"data in another order", plain,
         [](option&, table& t) {
             // The stored order is the second column first. The direct way writes values as it
             // meets them, so such a table has to go through the parser.
             t.data_order_ct = 2;
             t.data_order = {1, 0};
         },
         false},
        {"SQL output", plain, [](option& o, table&) { o.out->row_writer = nullptr; }, false},
        {"debug run", plain, [](option& o, table&) { o.is_debug = 1; }, false},
        {"table listing", plain, [](option& o, table&) { o.out_mode = OUT_MODE_LIST; }, false},
        {"masking run", plain, [](option& o, table&) { o.run_mode = RUN_MODE_MASK; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const row_case row{c.name, c.columns, {}, true};
        // RUNS[0] writes Shift-JIS, which the UTF-16 case depends on. The rows stay empty because
        // the plan is settled from the columns and options alone.
        fixture_run f(RUNS[0], row, DUMP_KIND_CLASSIC);
        // Must come before the plan is settled, which reads the options and the table.
        c.change(f.opt, *f.tbl);
        row_text_plan plan;
        row_text_settle(plan, e2c_text_export_record, &f.opt, f.tbl.get());
        // A refused plan counts as settled too: settled says that the decision was made, usable
        // which way it went.
        EXPECT_TRUE(plan.settled);
        EXPECT_EQ(plan.usable, c.usable);
    }
}

// A temporary folder for one test, removed with what is in it. If it cannot be made, path stays
// empty, and the tests check for that before writing anything.
struct scratch_folder {
    std::string path;
    scratch_folder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "ql_row_text_XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) path = name;
    }
    ~scratch_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Rows found and cut in one walk over a read buffer: a run takes the rows before the
// first one it finds anything unusual in, and leaves that row and everything behind it
// untouched for the reader's own walk; the lines of the rows it took are the lines the
// cut of each row held whole gives.
std::string classic_dump_row(const std::vector<entry>& entries) { return classic_row(entries) + std::string(2, '\0'); }

// A row as it stands in the dump: three header bytes, the number of columns in one byte, then the
// values. Four entries give 3C 00 00 04 and the values behind.
std::string pump_dump_row(const std::vector<entry>& entries)
{
    const std::string values = pump_row(entries);
    return std::string("\x3C\0\0", 3) + static_cast<char>(entries.size()) + values;
}

// Like reader, but for walks over a buffer of many rows. It needs the row in two forms: held whole
// for the single cut, and framed as in the dump for the walk.
struct run_reader {
    const char* name;
    char initial;  // c classic, d classic direct path, p Data Pump
    int dump_kind;
    row_texter text;
    std::string (*in_buffer)(const std::vector<entry>&);
    std::string (*in_dump)(const std::vector<entry>&);
    // INT32_MAX sets no limit: those rows end by an end mark or by their own column count.
    int32_t last;  // values a row ends after (classic direct path), else none
};

// Direct path rows follow each other with no mark between them, so the walk can find a row's end
// only by counting values up to last.
std::string direct_path_row(const std::vector<entry>& entries) { return classic_row(entries); }

// Gives both walks one signature and returns the number of buffer bytes they took. The Data Pump
// walk also reports its last cut, which these tests do not look at.
size_t take_run(const run_reader& r, const row_text_plan& plan, const option* opt, dump* dp, table* tbl,
                const row_text_source& src, record* rec, int* rc)
{
    row_output out;
    out.text = plan;
    if (r.dump_kind == DUMP_KIND_DATAPUMP) {
        row_text_cut last;
        return e2c_text_pump_rows(out, opt, dp, tbl, src, rec, &last, rc);
    }
    return e2c_text_export_rows(out, opt, dp, tbl, src, rec, rc);
}

TEST(RowText, RunsStopUntouchedAtTheFirstRowTheyDoNotTake)
{
    const run_reader readers[] = {
        {"classic", 'c', DUMP_KIND_CLASSIC, e2c_text_export_record, classic_row, classic_dump_row, INT32_MAX},
        {"classic direct path", 'd', DUMP_KIND_CLASSIC_DIRECT, e2c_text_export_record, classic_row, direct_path_row,
         4},
        {"Data Pump", 'p', DUMP_KIND_DATAPUMP, e2c_text_pump_record, pump_row, pump_dump_row, INT32_MAX},
    };
    const row_case& kinds = ROWS[0];  // NUMBER, VARCHAR2, DATE, CHAR(5)
    // Rows that the walk must take: a plain one, one with quotes and non-ASCII text, one of NULLs
    // alone, and one whose 300-byte text needs the long form of a Data Pump length.
    const std::vector<std::vector<entry>> taken_rows = {
        kinds.entries,
        {v("\x80"), v("say \"hi\" caf\xC3\xA9"), NUL, v("ab")},
        {NUL, NUL, NUL, NUL},
        {v("\xC1\x02"), v(std::string(300, 'w')), v(DATE_2024), v("x")},
    };
    // The longest value each column's place allows, as the classic walk limits them.
    const int limits[] = {32, MAX_DECODED_VALUE, 7, MAX_DECODED_VALUE};
    const std::string after = "TAIL";  // what the rows stopped at would be followed by
    const struct {
        const char* name;
        const char* readers;  // the initials of the readers the case is for
        bool at_end;          // the row stopped at must end the buffer
        // Builds the bytes that should halt the walk. It is given the reader because the same row
        // is framed differently in each dump.
        std::string (*stop)(const run_reader&);
    } cases[] = {
        {"nothing: the buffer ends after a row", "cdp", false, [](const run_reader&) { return std::string(); }},
        {"a row crossing the buffer's end", "cdp", true,
         [](const run_reader& r) {
             const std::string row = r.in_dump({v("\xC1\x02"), v("cut short"), NUL, NUL});
             return row.substr(0, row.size() - 3);
         }},
        {"the table's end mark", "cd", false, [](const run_reader&) { return std::string("\xFF\xFF", 2); }},
        {"a LONG word", "cd", false, [](const run_reader&) { return std::string("\x00\xFF", 2); }},
        {"an empty row", "cd", false, [](const run_reader&) { return std::string(2, '\0'); }},
        {"a value past the last column", "c", false,
         [](const run_reader& r) { return r.in_dump({NUL, NUL, NUL, NUL, v("5th")}); }},
        {"a NUMBER over the walk's limit", "cd", false,
         [](const run_reader& r) { return r.in_dump({v(std::string(33, '\x02')), NUL, NUL, NUL}); }},
        {"a text over the direct way's longest", "cdp", false,
         [](const run_reader& r) { return r.in_dump({NUL, v(LONG_TEXT), NUL, NUL}); }},
        {"a NUMBER with a digit out of range", "cdp", false,
         [](const run_reader& r) { return r.in_dump({v("\xC2\x02\x70"), NUL, NUL, NUL}); }},
        {"a row of several pieces", "p", false, [](const run_reader&) { return std::string("\x18\0\0\x04\xFF\xFF", 6); }},
        {"the rows' end mark", "p", false, [](const run_reader&) { return std::string("\xFF", 1); }},
        {"a zero length byte", "p", false, [](const run_reader&) { return std::string("\x3C\0\0\x04\x00\xFF", 6); }},
        {"a length of FE FF", "p", false, [](const run_reader&) { return std::string("\x3C\0\0\x04\xFE\xFF\x00", 7); }},
        {"no columns", "p", false, [](const run_reader&) { return std::string("\x3C\0\0\x00\xFF", 5); }},
    };
    scratch_folder work;
    ASSERT_FALSE(work.path.empty());
    // Rows far from the buffer's end have their lengths checked against the longest
    // row only: the buffer then goes on after the rows.
    for (const bool far : {false, true}) {
        for (const run_reader& r : readers) {
            for (const auto& c : cases) {
                // A case is run just for the readers whose initials it names, since the marks mean
                // different things in each layout.
                if (std::string(c.readers).find(r.initial) == std::string::npos || (far && c.at_end)) continue;
                SCOPED_TRACE(std::string(r.name) + " / " + c.name + (far ? " / far from the end" : ""));
                fixture_run f(RUNS[1], kinds, r.dump_kind);
                row_text_plan plan;
                row_text_settle(plan, r.text, &f.opt, f.tbl.get());
                ASSERT_TRUE(plan.usable);
                const std::string path = work.path + "/out.csv";
                // The output is started first and then given a stream by hand, so the lines go to
                // a file the test can read back.
                run_output_start(&f.opt);
                f.opt.out->stream = std::fopen(path.c_str(), "wb");
                ASSERT_NE(f.opt.out->stream, nullptr);
                // The lines each row's cut gives, and the read buffer the run walks.
                std::string buffer = "lead";
                // Collects the lines of the same rows cut one at a time; the walk has to produce
                // exactly these.
                text_buffer expected;
                for (const auto& row : taken_rows) {
                    const std::string values = r.in_buffer(row);
                    // Set for the single cut just below, which gets each row whole and needs to
                    // know its length.
                    f.dp->record_length = static_cast<int32_t>(values.size());
                    ASSERT_TRUE(plan.texter(plan, &f.opt, f.dp.get(), f.tbl.get(),
                                            reinterpret_cast<const unsigned char*>(values.data()), expected));
                    buffer += r.in_dump(row);
                }
                // Taken before the stopping bytes are added: the walk must end here, at the start
                // of the row it refuses.
                const size_t rows_end = buffer.size();
                const std::string stop = c.stop(r);
                buffer += stop;
                if (!stop.empty() || far) buffer += after;
                // Far more bytes than the rows and the stopping case's usual values need, so the
                // ends of the rows lie well before the end of the buffer.
                if (far) buffer += std::string(20000, '\xFF');
                // Clears what the single cuts left behind, so the walk starts without a row
                // length.
                f.dp->record_length = 0;
                // Starting at 1 shows that the walk adds to the run's count and does not overwrite
                // it: four rows taken make 5, while the table's own count goes from 0 to 4.
                f.opt.out->row_ct = 1;
                // Starts at offset 4, past the bytes of "lead", so a walk that began at the
                // buffer's start would fail.
                const row_text_source src{reinterpret_cast<const unsigned char*>(buffer.data()), 4, buffer.size(), limits,
                                          r.last};
                // Starts as an error, so the RTN_OK checked below must have been set by the walk.
                int rc = RTN_ERROR;
                const size_t taken = take_run(r, plan, &f.opt, f.dp.get(), f.tbl.get(), src, &f.rec, &rc);
                // Closing comes before the file is read back, because lines may still wait in the
                // stream's buffer.
                EXPECT_EQ(run_output_close(&f.opt), RTN_OK);
                EXPECT_EQ(rc, RTN_OK);
                // Counted in bytes from offset 4 and not in rows, so it also shows that nothing of
                // the refused row was used up.
                EXPECT_EQ(taken, rows_end - 4);
                EXPECT_EQ(f.opt.out->row_ct, 1 + static_cast<int32_t>(taken_rows.size()));
                EXPECT_EQ(f.tbl->record_ct, taken_rows.size());
                EXPECT_EQ(read_file(path), std::string(expected.data(), expected.size()));
            }
        }
    }
}

// Whole runs: the tables of a dump, one after the other, on one thread (where rows the
// reader skims go straight into the output) and on worker threads, give the files a run
// that writes every row through the writer gives.
int through_the_writer(const option* opt, dump* dp, table* tbl, record* rec)
{
    // Forwards to the same writer, so the reference text is the writer's own; what differs from a
    // normal run is the function stored as row_writer.
    return csv_write_row(opt, dp, tbl, rec);
}

// Describes four tables of several hundred rows or more, with values that change by row number so
// that a line lost, doubled or out of order shows in the file. The tables switch between kinds the
// direct way takes and one it refuses, which tests that nothing carries over from one table to the
// next.
std::string tables_description(const std::string& kind, bool direct_path = false)
{
    std::string d = "dump " + kind + "\ncharset AL32UTF8\n";
    if (direct_path) d += "direct yes\n";
    if (kind == "datapump") d += "nchar_charset AL16UTF16\n";
    d += "user SCOTT\ntable SCOTT.WIDE\ncolumn ID NUMBER(10)\ncolumn AMOUNT NUMBER(12, 2)\ncolumn NAME VARCHAR2(60)\n";
    d += "column C CHAR(6)\ncolumn BORN DATE\ncolumn NOTE VARCHAR2(20)\n";
    for (int i = 1; i <= 1500; ++i) {
        // Row 1 gives 37.5 and row 9 gives NULL. The NULL pattern repeats after 9 rows and the
        // names after 4, so the two meet in changing combinations.
        d += "row " + std::to_string(i) + " | " + (i % 9 == 0 ? "NULL" : std::to_string(i * 37 % 100000) + ".5") + " | ";
        switch (i % 4) {
        // The description's own quoting: doubled quotes inside quotes stand for the value say
        // "hi".
        case 0: d += "\"say \"\"hi\"\"\""; break;
        case 1: d += "caf\xC3\xA9 " + std::to_string(i); break;
        case 2: d += "NULL"; break;
        default: d += "plain " + std::to_string(i); break;
        }
        // The day runs from 10 to 28, which keeps the date valid and two digits wide.
        d += " | ab | 2024-03-" + std::to_string(10 + i % 19) + " 07:08:09";
        // Each fifth row has no NOTE. The classic description says NULL, while the Data Pump one
        // leaves the column out, which gives rows shorter than the table.
        d += i % 5 == 0 ? (kind == "classic" ? " | NULL\n" : "\n") : " | n" + std::to_string(i) + "\n";
    }
    // A narrower table next, then one the direct way does not take, then one it does.
    d += "table SCOTT.NARROW\ncolumn K NUMBER\ncolumn V VARCHAR2(9)\n";
    for (int i = 1; i <= 700; ++i) d += "row " + std::to_string(i) + " | v" + std::to_string(i % 50) + "\n";
    d += "table SCOTT.RAWS\ncolumn K NUMBER\ncolumn R RAW(4)\n";
    // A RAW column makes the plan unusable, so these rows go through the parser between two tables
    // that do not.
    for (int i = 1; i <= 600; ++i) d += "row " + std::to_string(i) + " | 0A0B\n";
    d += "table SCOTT.LAST\ncolumn D DATE\ncolumn T VARCHAR2(9)\ncolumn K NUMBER\ncolumn S TIMESTAMP(6)\n";
    d += "column Z TIMESTAMP(3) WITH TIME ZONE\n";
    for (int i = 1; i <= 600; ++i) {
        // Each third row has no fraction and the others vary in length: row 1 gives .7 and row 2
        // gives .14.
        const std::string fraction = i % 3 == 0 ? "" : "." + std::to_string(i * 7);
        d += "row 2001-01-02 03:04:05 | t" + std::to_string(i) + " | " + std::to_string(-i) + " | 1999-12-31 23:59:5" +
             std::to_string(i % 10) + fraction + " | " + (i % 4 == 0 ? "NULL" : "2020-02-29 12:00:00" + fraction) + "\n";
    }
    return d;
}

// The run's files, by name, after a run with every table in a file of its own.
std::vector<std::pair<std::string, std::string>> run_all(const std::string& dump, int kind, const std::string& folder,
                                                         int threads, int out_charset, bool writer_only, int* rc)
{
    std::filesystem::create_directories(folder);
    option opt{};
    catalogue cat{};
    option_setup(&opt);
    catalogue_setup(&cat);
    std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", dump.c_str());
    std::snprintf(opt.out_file, sizeof opt.out_file, "%s", folder.c_str());
    opt.dump_kind = kind;
    opt.out_mode = OUT_MODE_ALL;
    // One file per table, so out_file names a folder here and not a file.
    opt.out_method = OUT_METHOD_TEXT_PER_TABLE;
    opt.out_charset = out_charset;
    opt.threads = threads;
    bind_row_writer(&opt);
    // Has to follow bind_row_writer, which sets the writer replaced here.
    if (writer_only) opt.out->row_writer = through_the_writer;
    {
        // The inner block ends the workers' life before the options are torn down and before the
        // files are read, so what they write is complete by then.
        csv_pipeline_scope workers(&opt, nullptr, nullptr);
        row_sink bounds = table_bounds_sink(&opt);
        // Hooks that are already in place are copied and extended. Starting from empty ones would
        // drop whatever was registered before, such as the workers' own.
        row_hooks hooks = opt.out->hooks != nullptr ? *opt.out->hooks : row_hooks{};
        hooks.sink = &bounds;
        row_hooks* kept = opt.out->hooks;
        opt.out->hooks = &hooks;
        *rc = kind == DUMP_KIND_CLASSIC ? classic_convert(&opt, &cat) : datapump_convert(&opt, &cat);
        // Puts the earlier pointer back while the block is still open; hooks is a local that dies
        // with the block, and the options are used after it.
        opt.out->hooks = kept;
    }
    catalogue_teardown(&cat);
    option_teardown(&opt);
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(e.path().filename().string(), bytes.str());
    }
    // A directory lists its files in no fixed order. Sorting by name lets two runs be compared by
    // index.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RowText, WholeRunsEqualRunsThroughTheWriter)
{
    scratch_folder work;
    ASSERT_FALSE(work.path.empty());
    const struct {
        const char* name;
        const char* kind;
        int code;
        bool direct_path;
    } dumps[] = {{"classic", "classic", DUMP_KIND_CLASSIC, false},
                 {"classic_direct", "classic", DUMP_KIND_CLASSIC, true},
                 {"datapump", "datapump", DUMP_KIND_DATAPUMP, false}};
    for (const auto& [name, kind, code, direct_path] : dumps) {
        const std::string dump = work.path + "/" + name + ".dmp";
        std::string error;
        ASSERT_EQ(fixture_write_dump(dump, tables_description(kind, direct_path), &error), RTN_OK) << error;
        for (int out_charset : {CS_SJIS, CS_UTF8}) {
            int rc = RTN_ERROR;
            const std::string base = work.path + "/" + name + std::to_string(out_charset);
            // The reference: one thread, with rows going through the writer. The suffixes w, t1
            // and t3 keep the runs' folders apart, since run_all returns whatever lies in its
            // folder.
            const auto expected = run_all(dump, code, base + "w", 1, out_charset, true, &rc);
            ASSERT_EQ(rc, RTN_OK);
            // At least one file for each of the four tables, so two runs that wrote nothing cannot
            // pass as equal.
            ASSERT_GE(expected.size(), 4u);
            // One thread lets skimmed rows go straight to the output; three send the work through
            // the worker threads.
            for (int threads : {1, 3}) {
                SCOPED_TRACE(std::string(name) + " charset " + std::to_string(out_charset) + " threads " +
                             std::to_string(threads));
                const auto direct = run_all(dump, code, base + "t" + std::to_string(threads), threads, out_charset,
                                            false, &rc);
                EXPECT_EQ(rc, RTN_OK);
                // Fatal, because the loop below uses one index for both lists.
                ASSERT_EQ(direct.size(), expected.size());
                for (size_t i = 0; i < direct.size(); ++i) {
                    EXPECT_EQ(direct[i].first, expected[i].first);
                    // Compared inside EXPECT_TRUE so that a difference prints the file's name and
                    // not two whole files.
                    EXPECT_TRUE(direct[i].second == expected[i].second) << direct[i].first << " differs";
                }
            }
        }
    }
}

// The real dumps, every table, on one thread: the direct way takes their first rows
// and the rows the readers skim, table after table.
TEST(RowText, CorpusRunsEqualRunsThroughTheWriter)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    scratch_folder work;
    ASSERT_FALSE(work.path.empty());
    // Numbers the folders across dumps and character sets, so no two rounds share one.
    int n = 0;
    for (const corpus_entry& d : corpus_readable()) {
        const std::string dump = std::string(QL_CORPUS_DIR) + "/" + d.file;
        const int kind = d.kind == "classic" ? DUMP_KIND_CLASSIC : DUMP_KIND_DATAPUMP;
        for (int out_charset : {CS_SJIS, CS_UTF8}) {
            SCOPED_TRACE(d.file + " charset " + std::to_string(out_charset));
            const std::string base = work.path + "/" + std::to_string(n++);
            int expected_rc = RTN_OK;
            int rc = RTN_OK;
            const auto expected = run_all(dump, kind, base + "w", 1, out_charset, true, &expected_rc);
            const auto direct = run_all(dump, kind, base + "d", 1, out_charset, false, &rc);
            // A real dump may end in an error. Both ways must then return the same code and still
            // leave equal files behind.
            EXPECT_EQ(rc, expected_rc);
            ASSERT_EQ(direct.size(), expected.size());
            for (size_t i = 0; i < direct.size(); ++i) {
                EXPECT_EQ(direct[i].first, expected[i].first);
                EXPECT_TRUE(direct[i].second == expected[i].second) << direct[i].first << " differs";
            }
            // Removed after each round, so the disk holds the output of one dump and character set
            // at a time.
            std::filesystem::remove_all(base + "w");
            std::filesystem::remove_all(base + "d");
        }
    }
}

}  // namespace
