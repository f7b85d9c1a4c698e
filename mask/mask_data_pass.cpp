#include "mask/mask_data_pass.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "datapump/expdp_observer.h"

namespace {

struct observed {
    option* opt;
    const table* tbl;
    mask_pass* pass;
    std::vector<int> lob_columns;  // the table's LOB and LONG RAW columns, in order
    std::vector<mask_span> spans;
    int last_ordinal = -1;
    int64_t lob_start = 0;   // the reader's LOB count where the current LOB value began
    int64_t last_lob = -1;
    std::string failure;     // the pass's own message, kept from the row parser's
};

int failed(observed& o, int rc)
{
    if (rc != RTN_OK && o.failure.empty()) o.failure = o.opt->message;
    return rc;
}

int on_value(void* context, int column, const expdp_piece* pieces, int count)
{
    observed& o = *static_cast<observed*>(context);
    o.spans.clear();
    for (int i = 0; i < count; ++i) {
        o.spans.push_back({static_cast<uint64_t>(pieces[i].offset), static_cast<size_t>(pieces[i].length)});
    }
    return failed(o, mask_pass_value(o.pass, column, o.spans.data(), o.spans.size()));
}

int on_lob_chunk(void* context, int ordinal, expdp_piece chunk, int64_t lob_offset)
{
    observed& o = *static_cast<observed*>(context);
    if (ordinal < 0 || static_cast<size_t>(ordinal) >= o.lob_columns.size()) {
        std::snprintf(o.opt->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(mask_data_pass() LOB %d address=0x%llx)",
                      ordinal, static_cast<unsigned long long>(chunk.offset));
        return failed(o, RTN_ERROR);
    }
    // The reader counts a row's LOB bytes across its LOB values: each value starts at 0.
    if (ordinal != o.last_ordinal || lob_offset < o.last_lob) o.lob_start = lob_offset;
    o.last_ordinal = ordinal;
    o.last_lob = lob_offset;
    mask_span span{static_cast<uint64_t>(chunk.offset), static_cast<size_t>(chunk.length)};
    int column = o.lob_columns[static_cast<size_t>(ordinal)];
    return failed(o, mask_pass_lob_chunk(o.pass, column, span, static_cast<uint64_t>(lob_offset - o.lob_start)));
}

// Rows are parsed only for their values' places: nothing is written.
int no_output(option*, dump*, table*, record*) { return RTN_OK; }

}  // namespace

int mask_data_pass(option* opt, FILE* fp, int64_t* position, table* tbl, mask_pass* pass)
{
    observed o{opt, tbl, pass, {}, {}, -1, 0, -1, {}};
    for (int c = 0; c < tbl->column_ct; ++c) {
        int t = tbl->columns[c].type;
        if (t == COL_BLOB || t == COL_CLOB || t == COL_NCLOB || t == COL_LONG_RAW) o.lob_columns.push_back(c);
    }
    std::vector<unsigned char> wanted;
    for (int r : pass->column_rule) wanted.push_back(r >= 0 ? 1 : 0);
    expdp_observer observer{&o, on_value, on_lob_chunk, wanted.data(), static_cast<int>(wanted.size())};
    auto* writer = opt->row_writer;
    opt->row_writer = no_output;
    dump dp{};
    int rc = e2c_parse_expdp_data_observed(opt, fp, position, tbl, &dp, &observer);
    opt->row_writer = writer;
    if (rc == RTN_OK) return RTN_OK;
    if (!o.failure.empty()) {
        std::snprintf(opt->message, MESSAGE_SIZE, "%s", o.failure.c_str());
        return rc;
    }
    if (rc == RTN_READ) {
        std::snprintf(opt->message, MESSAGE_SIZE, "ERROR: ダンプファイル読み込みエラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return rc;
    }
    // Rows the reader cannot follow would leave their values in the clear.
    std::string reason = opt->message[0] != '\0' ? opt->message : tbl->message;
    std::snprintf(opt->message, MESSAGE_SIZE, "ERROR: マスク対象テーブル(%s)をマスクできません。(rc=%d %s)", tbl->name, rc,
                  reason.c_str());
    return rc < 0 ? rc : RTN_ERROR;
}
