// Every text value of every real dump, converted to UTF-8 as a UTF-8 run writes it and
// converted back by the C library into the column's character set, gives the stored bytes
// again: nothing was lost on the way, and no "?" or replacement character stands for a
// character the dump held.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/classic_driver.h"
#include "datapump/datapump_driver.h"
#include "rows/row_hooks.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"
#include "values/charset_table.h"

namespace {

// The C library's conversion of a whole text, or "(not convertible)".
std::string iconv_text(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no converter)";
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t left = in.size();
    size_t room = out.size();
    const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return "(not convertible)";
    out.resize(out.size() - room);
    return out;
}

const char* iconv_name(int charset)
{
    if (charset == CS_UTF16) return "UTF-16BE";
    const oracle_charset* cs = qln_charset_by_code(charset);
    return cs != nullptr ? cs->iconv_name : nullptr;
}

struct round_trip {
    uint64_t values = 0;  // text values checked
    int failures = 0;     // reported so far (the first few say enough)
    std::string dump;
};

bool is_text(const column_plan& c)
{
    return c.type == COL_CHAR || c.type == COL_VARCHAR || c.type == COL_NCHAR || c.type == COL_NVARCHAR;
}

int on_begin(void*, const table_plan&) { return RTN_OK; }
int on_end(void*, const table_plan&, const table_end&) { return RTN_OK; }

int on_row(void* self, const table_plan& plan, const row_view& row)
{
    auto* s = static_cast<round_trip*>(self);
    for (int i = 0; i < row.count && i < static_cast<int>(plan.columns.size()); ++i) {
        const column_plan& c = plan.columns[static_cast<size_t>(i)];
        const row_field& f = row.fields[i];
        if (!is_text(c) || f.kind == field_kind::null_value || f.length == 0) continue;
        const std::string stored(f.text, static_cast<size_t>(f.length));
        std::string utf8;
        qln_charset_run(c.converter, stored, utf8);
        const char* set = iconv_name(c.charset);
        ++s->values;
        const std::string back = set != nullptr ? iconv_text(set, "UTF-8", utf8) : "(no set)";
        if (back != stored && s->failures < 5) {
            ++s->failures;
            ADD_FAILURE() << s->dump << " " << plan.name << "." << c.name << " row " << row.ordinal << ": \""
                          << utf8.substr(0, 60) << "\" does not give the stored bytes back";
        }
    }
    return RTN_OK;
}

}  // namespace

TEST(CorpusRoundTrip, EveryTextValueConvertsBackToItsStoredBytes)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    uint64_t values = 0;
    for (const auto& [file, kind, job] : corpus_readable()) {
        SCOPED_TRACE(file);
        option opt{};
        catalogue cat{};
        option_setup(&opt);
        catalogue_setup(&cat);
        const std::string path = std::string(QL_CORPUS_DIR) + "/" + file;
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", path.c_str());
        std::snprintf(opt.out_file, sizeof opt.out_file, "%s", "/dev/null");
        opt.dump_kind = kind == "classic" ? DUMP_KIND_CLASSIC : DUMP_KIND_DATAPUMP;
        opt.out_mode = OUT_MODE_ALL;
        opt.out_method = OUT_METHOD_SQL;  // one output for every table
        opt.out_charset = CS_UTF8;        // the plans' converters go to UTF-8
        round_trip rt;
        rt.dump = file;
        row_sink sink{&rt, on_begin, on_row, on_end, false};
        row_hooks hooks;
        hooks.sink = &sink;
        opt.out->hooks = &hooks;
        const int rc = opt.dump_kind == DUMP_KIND_CLASSIC ? classic_convert(&opt, &cat) : datapump_convert(&opt, &cat);
        EXPECT_EQ(rc, corpus_cut_by_export(file) ? RTN_READ : RTN_OK) << opt.out->message;
        values += rt.values;
        catalogue_teardown(&cat);
        option_teardown(&opt);
    }
    EXPECT_GT(values, 10000u);
}
