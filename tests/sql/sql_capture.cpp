/*
 * Converts a dump into an SQL script in the test's own process and records each table and row on
 * its way to the writer. convert_to_sql fills the options, binds the writer, then steps into the
 * path twice: capture_row takes the writer's slot, and a row_sink wraps the run's own sink. Both
 * note the table, keep the decoded values and pass the row on. They find the result through
 * file-level pointers, so conversions must run one at a time. list_tables runs the same drivers in
 * list mode without capturing.
 */
#include "sql_capture.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "classic/classic_driver.h"
#include "core/identify.h"
#include "datapump/datapump_driver.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/value.h"
#include "rows/lob_capture.h"
#include "rows/row_hooks.h"
#include "writers/csv_writer.h"
#include "writers/sql_script.h"
#include "writers/table_bounds.h"

namespace {

// Points at the result inside a running convert_to_sql and is null otherwise; the callbacks use it
// unchecked.
sql_conversion* capture = nullptr;
int (*bound_writer)(const option*, dump*, table*, record*) = nullptr;

captured_value capture_value(const value& v)
{
    captured_value c{};
    c.type = v.type;
    // A negative length means the text ends at its first zero byte; with a length of 5, five bytes
    // are taken, zero bytes included.
    c.text.assign(v.text, v.length >= 0 ? static_cast<size_t>(v.length) : std::strlen(v.text));
    if (v.type == VAL_DATE || v.type == VAL_DATETIME || v.type == VAL_TIMESTAMP) {
        c.year = v.year;
        c.month = v.month;
        c.day = v.day;
        c.hour = v.hour;
        c.minute = v.minute;
        c.second = v.second;
        // Only a VAL_TIMESTAMP's fraction is taken; the two other types get 0 whatever the
        // record's field holds.
        c.nanosecond = v.type == VAL_TIMESTAMP ? v.nanosecond : 0;
    }
    return c;
}

std::string in_utf8(int charset, const char* name)
{
    std::string text = name;
    qln_convert_charset(charset, CS_UTF8, text);
    return text;
}

// A table whose rows begin, once for the rows of its segments in a row.
void note_table(const table* tbl, int name_charset)
{
    // Only the last noted table is compared, so rows of A, A, B, A leave three entries: A, B, A.
    if (!capture->tables.empty() && capture->tables.back().name == tbl->name) return;
    captured_table t;
    t.name = tbl->name;
    t.columns.assign(tbl->columns.begin(), tbl->columns.begin() + tbl->column_ct);
    t.name_utf8 = in_utf8(name_charset, tbl->name);
    for (const column& c : t.columns) {
        t.column_names_utf8.push_back(in_utf8(CS_SJIS, c.name));
    }
    capture->tables.push_back(t);
}

bool is_binary(int type) { return type == COL_BLOB || type == COL_LONG_RAW; }

bool is_lob(int type) { return is_binary(type) || type == COL_CLOB || type == COL_NCLOB; }

// A LOB column's value as the row layer kept it: BLOB or LONG RAW bytes, or the text in
// UTF-8.
captured_value capture_lob(const column_plan& c, const row_lobs* lobs)
{
    captured_value v{};
    // Stays VAL_NULL when the row brings no LOBs, none belongs to this column, or the kept one is
    // marked null. An empty LOB that is not null still gets VAL_BLOB or VAL_CLOB, with empty text.
    v.type = VAL_NULL;
    for (int k = 0; lobs != nullptr && k < lobs->count; ++k) {
        const captured_lob& kept = lobs->values[k];
        if (kept.column != c.index || kept.is_null) continue;
        v.type = is_binary(c.type) ? VAL_BLOB : VAL_CLOB;
        std::string_view bytes(reinterpret_cast<const char*>(kept.bytes.data()), kept.bytes.size());
        if (is_binary(c.type)) {
            v.text.assign(bytes);
        } else {
            qln_charset_run(c.converter, bytes, v.text);
        }
    }
    return v;
}

// Tables are noted at their begin, those without rows too, before the run's own
// table bounds see them.
int capture_begin(void* self, const table_plan& plan)
{
    if (plan.source != nullptr) note_table(plan.source, plan.name_charset);
    // self is the wrapped sink, set in convert_to_sql, so its callbacks must be given its own self
    // in turn.
    const row_sink* bounds = static_cast<const row_sink*>(self);
    return bounds->begin != nullptr ? bounds->begin(bounds->self, plan) : RTN_OK;
}

// Rows the SQL sink takes (LOB=INLINE): kept with their LOB values, then written.
int capture_sink_row(void* self, const table_plan& plan, const row_view& view)
{
    // Does nothing if capture_begin has just noted the table; tables.back() below must be this
    // row's table.
    note_table(plan.source, plan.name_charset);
    // The converters are changed to UTF-8 in a copy, because the wrapped sink still needs the plan
    // as it came.
    table_plan utf8 = plan;
    plan_converters(utf8, CS_UTF8);
    std::vector<captured_value> row;
    for (const column_plan& c : utf8.columns) {
        if (is_lob(c.type)) {
            row.push_back(capture_lob(c, view.lobs));
        } else {
            // A record may hold fewer values than the table has columns: with column_ct 3, the
            // column of index 3 gets a zeroed value with empty text.
            row.push_back(c.index < view.rec->column_ct ? capture_value(view.rec->values[c.index]) : captured_value{});
        }
    }
    capture->tables.back().rows.push_back(row);
    const row_sink* inner = static_cast<const row_sink*>(self);
    return inner->row(inner->self, plan, view);
}

// Stands in opt.out->row_writer with the writer's own signature. The row is kept before it is
// written, so a row the writer fails on is captured too, and the writer's return code goes back
// unchanged.
int capture_row(const option* opt, dump* dp, table* tbl, record* rec)
{
    note_table(tbl, dp->dump_type == 0 ? CS_SJIS : dp->env_charset);
    std::vector<captured_value> row;
    for (int i = 0; i < tbl->column_ct; ++i) {
        row.push_back(i < rec->column_ct ? capture_value(rec->values[i]) : captured_value{});
    }
    capture->tables.back().rows.push_back(row);
    return bound_writer(opt, dp, tbl, rec);
}

// Ties setup and teardown of the options and the catalogue to a scope, so early returns release
// both.
struct run_records {
    option opt{};
    std::unique_ptr<catalogue> cat = std::make_unique<catalogue>();
    run_records()
    {
        option_setup(&opt);
        catalogue_setup(cat.get());
    }
    ~run_records()
    {
        catalogue_teardown(cat.get());
        option_teardown(&opt);
    }
};

int run_driver(option* opt, catalogue* cat)
{
    // dump_kind chooses the driver below, so it is read only once identify has succeeded.
    int rc = identify(opt);
    if (rc != RTN_OK) {
        return rc;
    }
    return opt->dump_kind == DUMP_KIND_DATAPUMP ? datapump_convert(opt, cat) : classic_convert(opt, cat);
}

}  // namespace

sql_conversion convert_to_sql(const std::string& dump_path, const std::string& owner,
                              const std::string& name, const sql_settings& settings,
                              const std::string& script_path)
{
    sql_conversion result;
    run_records r;
    option& opt = r.opt;
    std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", dump_path.c_str());
    std::snprintf(opt.out_file, sizeof opt.out_file, "%s", script_path.c_str());
    if (!name.empty()) {
        std::snprintf(opt.selected_tables[0].owner, NAME_SIZE, "%s", owner.c_str());
        std::snprintf(opt.selected_tables[0].name, NAME_SIZE, "%s", name.c_str());
        opt.selected_table_ct = 1;
        opt.out_mode = OUT_MODE_TABLE;
    }
    opt.out_method = OUT_METHOD_SQL;
    opt.sql_dialect = settings.dialect;
    opt.out_charset = settings.out_charset;
    opt.date_format = settings.date_format;
    opt.is_header = settings.header ? FLAG_YES : FLAG_NO;
    opt.sql_ddl = settings.ddl;
    // Comes after the block for a single table so that OUT_MODE_ALL wins when both a name and
    // settings.all are given.
    if (settings.all) {
        opt.out_mode = OUT_MODE_ALL;
        std::snprintf(opt.selected_tables[0].owner, NAME_SIZE, "%s", owner.c_str());
    }
    bind_row_writer(&opt);
    // The bound writer has to be saved before capture_row takes its place, or capture_row would
    // end up calling itself.
    bound_writer = opt.out->row_writer;
    opt.out->row_writer = capture_row;
    capture = &result;
    opt.lob_inline = settings.lob_inline;
    row_sink bounds = settings.lob_inline ? sql_inline_lob_sink(&opt) : table_bounds_sink(&opt);
    row_sink seen;
    seen.self = &bounds;
    seen.begin = capture_begin;
    // Set only when the wrapped sink has a row callback, since capture_sink_row calls it without
    // checking.
    seen.row = bounds.row != nullptr ? capture_sink_row : nullptr;
    seen.wants_lobs = bounds.wants_lobs;
    row_hooks hooks;
    hooks.sink = &seen;
    opt.out->hooks = &hooks;
    result.rc = bound_writer != nullptr ? run_driver(&opt, r.cat.get()) : RTN_ERROR;
    // hooks and the sinks are locals destroyed before r, so the pointer is cleared before
    // option_teardown runs.
    opt.out->hooks = nullptr;
    capture = nullptr;
    result.message = opt.out->message;
    return result;
}

// A failed run returns an empty list, just as a listing without entries does.
std::vector<listed_table> list_tables(const std::string& dump_path)
{
    run_records r;
    std::snprintf(r.opt.dump_file, sizeof r.opt.dump_file, "%s", dump_path.c_str());
    r.opt.out_mode = OUT_MODE_LIST;
    std::vector<listed_table> tables;
    if (run_driver(&r.opt, r.cat.get()) != RTN_OK) {
        return tables;
    }
    for (int i = 0; i < r.cat->entry_ct; ++i) {
        const catalogue_entry& e = r.cat->entries[i];
        tables.push_back({e.owner, e.name, e.rows});
    }
    return tables;
}
