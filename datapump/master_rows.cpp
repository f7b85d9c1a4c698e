// Master-table rows of listing runs: which partition of which table holds how many rows.
#include <cstdlib>
#include <string>

#include "datapump/expdp_listing.h"
#include "datapump/name_charset.h"
#include "values/value.h"

namespace {

std::string text_of(const record* rec, int at, int charset)
{
    // A negative position, one past the record's last column and a null or empty value all give an
    // empty string, which the caller reads as "not there".
    if (at < 0 || at >= rec->column_ct) return {};
    const value& v = rec->values[at];
    if (v.text == nullptr || v.length <= 0) return {};
    char name[NAME_SIZE * 2] = {};
    std::string raw(v.text, static_cast<size_t>(v.length));
    // A value that would leave no room for its terminator is returned as stored, without
    // conversion.
    if (raw.size() >= sizeof name) return raw;
    raw.copy(name, raw.size());
    // If the Shift-JIS form does not fit, the buffer stays unchanged and the unconverted name is
    // returned.
    expdp_name_to_sjis(charset, name, sizeof name);
    return name;
}

int64_t number_of(const record* rec, int at)
{
    if (at < 0 || at >= rec->column_ct || rec->values[at].text == nullptr) return 0;
    // Reading stops at the first character that is no digit, so "12.5" gives 12 and text without a
    // number gives 0.
    return std::strtoll(rec->values[at].text, nullptr, 10);
}

}  // namespace

int expdp_collect_master_row(const option* opt, dump* dp, table* tbl, record* rec)
{
    (void)dp;
    auto* m = static_cast<expdp_master_rows*>(opt->out->master_columns);
    // Once MAX_MASTER_ROWS rows are held, further ones are dropped and RTN_OK still lets the run
    // go on.
    if (m == nullptr || m->rows.size() >= static_cast<size_t>(MAX_MASTER_ROWS)) return RTN_OK;
    const expdp_master_columns& at = m->at;
    int cs = tbl->charset;
    if (text_of(rec, at.base_object_type, cs) != "TABLE") return RTN_OK;
    expdp_master_row row;
    row.table = text_of(rec, at.base_object_name, cs);
    row.partition = text_of(rec, at.partition_name, cs);
    row.subpartition = text_of(rec, at.subpartition_name, cs);
    // A row must name its table and at least one of partition and subpartition to be kept.
    if (row.table.empty() || (row.partition.empty() && row.subpartition.empty())) return RTN_OK;
    row.owner = text_of(rec, at.base_object_schema, cs);
    row.process_order = number_of(rec, at.process_order);
    row.completed_rows = number_of(rec, at.completed_rows);
    m->rows.push_back(std::move(row));
    return RTN_OK;
}
