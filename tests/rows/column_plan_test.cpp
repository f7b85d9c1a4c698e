// The plans' converters: a sink that converts each text field with its column's
// converter gets every family's text whole in UTF-8, from both readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "classic/classic_driver.h"
#include "datapump/datapump_driver.h"
#include "rows/row_hooks.h"
#include "tests/values/charset_families.h"
#include "tools/fixture/fixture_file.h"
#include "writers/csv_writer.h"

namespace {

// Passed to the sink's callbacks as their self pointer, so what they see outlives the run and can
// be checked after it.
struct converted_texts {
    std::string text;  // the last row's text field, converted
    int converting_columns = 0;
};

int on_begin(void* self, const table_plan& plan)
{
    auto* seen = static_cast<converted_texts*>(self);
    if (plan.name != "T") return RTN_OK;
    for (const column_plan& c : plan.columns) {
        // A converter that runs charset_copy changes nothing, so comparing the function pointer is
        // enough to count the columns that really convert.
        if (c.converter.run != charset_copy) ++seen->converting_columns;
    }
    return RTN_OK;
}

int on_row(void* self, const table_plan& plan, const row_view& row)
{
    auto* seen = static_cast<converted_texts*>(self);
    // Emptied for each row so that the text checked at the end is the last row's alone.
    seen->text.clear();
    // Field 1 is T's text column; field 0 is its NUMBER. The text is taken by its length, not up
    // to a terminator.
    const row_field& f = row.fields[1];
    qln_charset_run(plan.columns[1].converter, std::string_view(f.text, static_cast<size_t>(f.length)), seen->text);
    return RTN_OK;
}

int on_end(void*, const table_plan&, const table_end&) { return RTN_OK; }

}  // namespace

TEST(ColumnPlan, ConvertersBringEveryFamilyToTheOutputSet)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "ql_plan_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // Built after mkdtemp, which writes the folder's real name over the X characters in place.
    const std::filesystem::path dir = tmpl;
    for (const charset_family& f : CHARSET_FAMILIES) {
        for (const char* flavour : {"classic", "datapump"}) {
            SCOPED_TRACE(std::string(f.oracle_name) + " " + flavour);
            const std::string path = (dir / (std::string(f.label) + flavour + ".dmp")).string();
            std::string error;
            ASSERT_EQ(fixture_write_dump(path, family_description(f, flavour), &error), RTN_OK) << error;
            option opt{};
            catalogue cat{};
            // Both setups come before the settings below: opt starts zeroed, and opt.out is used
            // further down.
            option_setup(&opt);
            catalogue_setup(&cat);
            std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", path.c_str());
            std::snprintf(opt.out_file, sizeof opt.out_file, "%s", (dir / "out.sql").string().c_str());
            opt.dump_kind = std::string(flavour) == "classic" ? DUMP_KIND_CLASSIC : DUMP_KIND_DATAPUMP;
            opt.out_mode = OUT_MODE_ALL;
            opt.out_method = OUT_METHOD_SQL;
            opt.out_charset = CS_UTF8;
            bind_row_writer(&opt);
            converted_texts seen;
            row_sink sink{&seen, on_begin, on_row, on_end, false};
            row_hooks hooks;
            hooks.sink = &sink;
            // The option holds just a pointer to the hooks, and they hold one to the sink, so
            // these locals must live until the conversion returns.
            opt.out->hooks = &hooks;
            const int rc = opt.dump_kind == DUMP_KIND_CLASSIC ? classic_convert(&opt, &cat) : datapump_convert(&opt, &cat);
            EXPECT_EQ(rc, RTN_OK) << opt.out->message;
            // The family's own text is the expected value, so a lost or replaced character fails
            // for that family and reader.
            EXPECT_EQ(seen.text, f.text);
            // T's text column converts; its NUMBER column copies.
            EXPECT_EQ(seen.converting_columns, 1);
            catalogue_teardown(&cat);
            option_teardown(&opt);
        }
    }
    std::filesystem::remove_all(dir);
}
