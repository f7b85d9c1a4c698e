// A sink registered through the run's hooks takes every row of both readers: the plans
// describe the tables, the fields carry the texts the CSV writer prints, and each table
// is begun and ended once with its row count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/classic_driver.h"
#include "values/value.h"
#include "datapump/datapump_driver.h"
#include "rows/row_hooks.h"
#include "tools/fixture/fixture_file.h"
#include "writers/csv_writer.h"

namespace {

// Owns a fresh folder for one run and removes it with its contents.
struct temp_dir {
    std::filesystem::path path;
    temp_dir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ql_rows_XXXXXX").string();
        // Throws because a constructor cannot use ASSERT_NE, which returns from the function it
        // stands in.
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    ~temp_dir()
    {
        std::error_code ec;
        // The overload with an error code does not throw for a failed removal, which matters in a
        // destructor.
        std::filesystem::remove_all(path, ec);
    }
};

// One table as the callbacks saw it. The defaults of the last fields describe a table that was
// never ended, so a missing on_end call shows up in the checks.
struct seen_table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<field_kind> kinds;
    std::vector<std::vector<std::string>> rows;  // "<NULL>" for NULL fields
    std::vector<int> hours;                      // typed hour of the last field, -1 when not a date
    std::vector<uint64_t> ordinals;
    bool ended = false;
    uint64_t end_rows = 0;
    table_status status = table_status::failed;
};

struct recording_sink {
    std::vector<seen_table> tables;
    // Ordinals count from 1. The default of -1 makes no row fail.
    int fail_at_row = -1;  // row ordinal whose call fails with RTN_WRITE
    std::vector<int64_t> progress;
};

int on_begin(void* self, const table_plan& plan)
{
    auto* s = static_cast<recording_sink*>(self);
    seen_table t;
    t.name = plan.owner + "." + plan.name;
    for (const column_plan& c : plan.columns) {
        t.columns.push_back(c.name);
        t.kinds.push_back(c.kind);
    }
    s->tables.push_back(t);
    return RTN_OK;
}

int on_row(void* self, const table_plan& plan, const row_view& row)
{
    auto* s = static_cast<recording_sink*>(self);
    // The sign is tested first, since -1 cast to unsigned would be a huge ordinal. Returning
    // before anything is stored keeps the failing row out of the record: with fail_at_row 2, one
    // row remains.
    if (s->fail_at_row >= 0 && row.ordinal == static_cast<uint64_t>(s->fail_at_row)) return RTN_WRITE;
    std::vector<std::string> fields;
    for (int i = 0; i < row.count; ++i) {
        const row_field& f = row.fields[i];
        // NULL becomes a visible word so that it cannot be mistaken for an empty text in the
        // comparisons.
        fields.push_back(f.kind == field_kind::null_value ? "<NULL>" : std::string(f.text, f.length));
    }
    s->tables.back().rows.push_back(fields);
    const row_field& last = row.fields[row.count - 1];
    // The typed value is read for a datetime field alone. A NULL date has the kind null_value, so
    // the second EMP row records -1.
    s->tables.back().hours.push_back(last.kind == field_kind::datetime ? last.typed->hour : -1);
    s->tables.back().ordinals.push_back(row.ordinal);
    return RTN_OK;
}

int on_end(void* self, const table_plan& plan, const table_end& end)
{
    auto* s = static_cast<recording_sink*>(self);
    s->tables.back().ended = true;
    s->tables.back().end_rows = end.rows;
    s->tables.back().status = end.status;
    return RTN_OK;
}

int on_progress(void* self, const progress_report& at)
{
    static_cast<recording_sink*>(self)->progress.push_back(at.bytes_read);
    // With 0 returned the run goes on to its end, as the tests that expect RTN_OK show.
    return 0;
}

// The rows cover a negative fraction, NULLs, a zero, a time of day that the printed date leaves
// out, and a CHAR value shorter than its column.
const char* const TABLES =
    "table SCOTT.EMP\n"
    "column ID NUMBER(5)\n"
    "column NAME VARCHAR2(20)\n"
    "column HIRED DATE\n"
    "row 7369 | SMITH | 1980-12-17 00:00:00\n"
    "row -12.5 | NULL | NULL\n"
    "row 0 | ALLEN | 1981-02-20 10:30:00\n"
    "table SCOTT.DEPT\n"
    "column DEPTNO NUMBER(2)\n"
    "column DNAME CHAR(6)\n"
    "row 10 | SALES\n";

// One conversion of TABLES with what it needs. The sink, progress hook and options point into this
// object, so it must stay where it was built. The folder is the first member and therefore goes
// last, after the catalogue and options are torn down.
struct sink_run {
    temp_dir dir;
    option opt{};
    catalogue cat{};
    recording_sink rec;
    row_sink sink;
    progress_hook progress;
    row_hooks hooks;

    explicit sink_run(const std::string& kind)
    {
        option_setup(&opt);
        catalogue_setup(&cat);
        std::string path = (dir.path / "t.dmp").string();
        std::string error;
        // EXPECT_EQ is used because the fatal form cannot return from a constructor. A failure
        // here is reported and the test goes on to its own checks.
        EXPECT_EQ(fixture_write_dump(path, "dump " + kind + "\n" + TABLES, &error), RTN_OK) << error;
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", path.c_str());
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s", (dir.path / "out.csv").string().c_str());
        opt.dump_kind = kind == "classic" ? DUMP_KIND_CLASSIC : DUMP_KIND_DATAPUMP;
        opt.out_mode = OUT_MODE_ALL;
        opt.out_method = OUT_METHOD_SQL;  // one output for every table
        bind_row_writer(&opt);
        sink = row_sink{&rec, on_begin, on_row, on_end, false};
        progress = progress_hook{&rec, on_progress};
    }
    ~sink_run()
    {
        catalogue_teardown(&cat);
        option_teardown(&opt);
    }
    int run(bool with_sink)
    {
        hooks.sink = with_sink ? &sink : nullptr;
        hooks.progress = &progress;
        // Hooks are attached just before the conversion, so a test can still change the recording
        // sink after construction, as the failing-sink test does.
        opt.out->hooks = &hooks;
        return opt.dump_kind == DUMP_KIND_CLASSIC ? classic_convert(&opt, &cat) : datapump_convert(&opt, &cat);
    }
    // A file that was never created reads as an empty string, so comparing with "" accepts both an
    // empty output and none.
    std::string output() const
    {
        std::ifstream in(dir.path / "out.csv", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

class row_sink_test : public ::testing::TestWithParam<const char*> {};

TEST_P(row_sink_test, every_table_and_row_reaches_the_sink)
{
    sink_run r(GetParam());
    ASSERT_EQ(r.run(true), RTN_OK) << r.opt.out->message;
    ASSERT_EQ(r.rec.tables.size(), 2u);
    const seen_table& emp = r.rec.tables[0];
    EXPECT_EQ(emp.name, "SCOTT.EMP");
    EXPECT_EQ(emp.columns, (std::vector<std::string>{"ID", "NAME", "HIRED"}));
    EXPECT_EQ(emp.kinds, (std::vector<field_kind>{field_kind::number, field_kind::text, field_kind::datetime}));
    // The text holds the day alone, while the typed hour checked below still carries 10 for the
    // row of 10:30.
    std::vector<std::vector<std::string>> rows = {{"7369", "SMITH", "1980/12/17"},
                                                  {"-12.5", "<NULL>", "<NULL>"},
                                                  {"0", "ALLEN", "1981/02/20"}};
    EXPECT_EQ(emp.rows, rows);
    EXPECT_EQ(emp.ordinals, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(emp.hours, (std::vector<int>{0, -1, 10}));  // typed fields beside the text
    EXPECT_TRUE(emp.ended);
    EXPECT_EQ(emp.end_rows, 3u);
    EXPECT_EQ(emp.status, table_status::complete);
    const seen_table& dept = r.rec.tables[1];
    // SALES comes back with one blank, since CHAR(6) values are padded to six characters.
    EXPECT_EQ(dept.rows, (std::vector<std::vector<std::string>>{{"10", "SALES "}}));
    EXPECT_TRUE(dept.ended);
    EXPECT_EQ(dept.end_rows, 1u);
    // The sink took the rows in place of the run's writer.
    EXPECT_EQ(r.output(), "");
}

TEST_P(row_sink_test, without_a_sink_the_writer_keeps_the_rows)
{
    sink_run r(GetParam());
    ASSERT_EQ(r.run(false), RTN_OK) << r.opt.out->message;
    EXPECT_TRUE(r.rec.tables.empty());
    EXPECT_NE(r.output().find("SMITH"), std::string::npos);
    EXPECT_NE(r.output().find("SALES"), std::string::npos);
}

TEST_P(row_sink_test, a_failing_sink_stops_the_run_and_ends_the_table_as_failed)
{
    sink_run r(GetParam());
    r.rec.fail_at_row = 2;
    EXPECT_NE(r.run(true), RTN_OK);
    // One table and not two: the run stops in EMP, so DEPT is never begun.
    ASSERT_EQ(r.rec.tables.size(), 1u);
    EXPECT_EQ(r.rec.tables[0].rows.size(), 1u);
    // The ended flag has to be checked beside the status, because failed is also the status a
    // table starts with.
    EXPECT_TRUE(r.rec.tables[0].ended);
    EXPECT_EQ(r.rec.tables[0].status, table_status::failed);
}

TEST_P(row_sink_test, progress_reports_move_forward_to_the_end_of_the_dump)
{
    sink_run r(GetParam());
    ASSERT_EQ(r.run(true), RTN_OK) << r.opt.out->message;
    ASSERT_FALSE(r.rec.progress.empty());
    // Equal neighbours are allowed, so two reports may come from the same read position; a step
    // back is not.
    for (size_t i = 1; i < r.rec.progress.size(); ++i) EXPECT_GE(r.rec.progress[i], r.rec.progress[i - 1]);
    EXPECT_GT(r.rec.progress.back(), 0);
    EXPECT_LE(r.rec.progress.back(), static_cast<int64_t>(std::filesystem::file_size(r.opt.dump_file)));
}

// The parameter serves twice in sink_run: as the kind in the dump's description and to choose the
// driver.
INSTANTIATE_TEST_SUITE_P(readers, row_sink_test, ::testing::Values("classic", "datapump"));

}  // namespace
