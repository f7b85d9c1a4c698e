/*
 * Runs the Data Pump reader over one table's rows just to learn where the values lie, and hands
 * those places to the mask pass, which does the masking. An observer hung on the row output
 * receives each reported value or LOB chunk and forwards it as spans of dump offsets. The hooks
 * and the row writer in opt->out are borrowed for the run and put back before the result is looked
 * at. The pass's first failure message is kept aside, so it wins over what the reader reports
 * afterwards.
 */
#include "mask/mask_data_pass.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "datapump/expdp_data.h"
#include "rows/row_output.h"

namespace {

struct observed {
    option* opt;
    mask_pass* pass;
    std::vector<mask_span> spans;
    std::string failure;     // the pass's own message, kept from the row parser's
};

// Only the first failure's message is stored; the code itself goes back unchanged as the
// callback's result.
int failed(observed& o, int rc)
{
    if (rc != RTN_OK && o.failure.empty()) o.failure = o.opt->out->message;
    return rc;
}

int on_value(void* self, const observed_value& v)
{
    observed& o = *static_cast<observed*>(self);
    // Clearing keeps the vector's storage for the next value, so the spans passed on hold good
    // only during this call.
    o.spans.clear();
    for (int i = 0; i < v.piece_count; ++i) {
        o.spans.push_back({static_cast<uint64_t>(v.pieces[i].offset), static_cast<size_t>(v.pieces[i].length)});
    }
    return failed(o, mask_pass_value(o.pass, v.column, o.spans.data(), o.spans.size()));
}

int on_lob_chunk(void* self, const observed_lob_chunk& c)
{
    observed& o = *static_cast<observed*>(self);
    // Without a column no rule can be looked up, so the chunk is reported as an error and not
    // quietly left as it is.
    if (c.column < 0) {
        std::snprintf(o.opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(mask_data_pass() LOB address=0x%llx)",
                      static_cast<unsigned long long>(c.piece.offset));
        return failed(o, RTN_ERROR);
    }
    mask_span span{static_cast<uint64_t>(c.piece.offset), static_cast<size_t>(c.piece.length)};
    return failed(o, mask_pass_lob_chunk(o.pass, c.column, span, static_cast<uint64_t>(c.lob_offset)));
}

// Rows are parsed only for their values' places: nothing is written.
int no_output(const option*, dump*, table*, record*) { return RTN_OK; }

}  // namespace

int mask_data_pass(option* opt, FILE* fp, int64_t* position, table* tbl, mask_pass* pass)
{
    observed o{opt, pass, {}, {}};
    value_observer observer;
    observer.self = &o;
    observer.value = on_value;
    observer.lob_chunk = on_lob_chunk;
    std::vector<uint8_t> wanted;
    // One flag per column, in column order: rules {-1, 0, 2} give {0, 1, 1}. The observer keeps a
    // bare pointer to them, so the vector has to live until the parse is over.
    for (int r : pass->column_rule) wanted.push_back(r >= 0 ? 1 : 0);
    observer.wanted = wanted.data();
    observer.wanted_count = static_cast<int32_t>(wanted.size());
    row_hooks hooks;
    hooks.observer = &observer;
    row_hooks* run_hooks = opt->out->hooks;
    auto* writer = opt->out->row_writer;
    opt->out->hooks = &hooks;
    opt->out->row_writer = no_output;
    row_output out;
    rows_attach(out, opt);
    dump dp{};
    dp.dump_type = DUMP_KIND_DATAPUMP;
    dp.rows = &out;
    // The copier has taken the bytes in front of the rows: the observer starts there.
    out.consumed_to = *position;
    int rc = rows_table_begin(out, dp, *tbl);
    if (rc == RTN_OK) rc = e2c_parse_expdp_data(opt, fp, position, tbl, &dp);
    // Put back before any return, because `hooks` is a local that dies with this function.
    opt->out->hooks = run_hooks;
    opt->out->row_writer = writer;
    if (rc == RTN_OK) return RTN_OK;
    if (!o.failure.empty()) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "%s", o.failure.c_str());
        return rc;
    }
    if (rc == RTN_READ) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイル読み込みエラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return rc;
    }
    // Rows the reader cannot follow would leave their values in the clear.
    std::string reason = opt->out->message[0] != '\0' ? opt->out->message : tbl->message;
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: マスク対象テーブル(%s)をマスクできません。(rc=%d %s)", tbl->name, rc,
                  reason.c_str());
    return rc < 0 ? rc : RTN_ERROR;
}
