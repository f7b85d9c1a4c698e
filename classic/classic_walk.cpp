#include "classic/classic_walk.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "rows/lob_values.h"
#include "rows/pipeline_run.h"
#include "classic/row_writer.h"
#include "core/console_text.h"
#include "values/value.h"

namespace {

// Header lines that end the header, by export mode. Exports of release 8 carry no
// closing line: their statements follow the session records after a line feed, and the
// statement walk passes over the session bytes it takes for statements.
bool is_header_end(const classic_release& rel, std::string_view line, int terminator)
{
    if (rel.version >= 6 && rel.version <= 8) {
        return terminator == '\n' || (!line.empty() && line[0] == static_cast<char>('0' + rel.version));
    }
    // Every header line and every zero byte of the header comes here: most are told by
    // their length alone.
    if (line.size() == 11) return line == "INTERPRETED";
    if (line.size() != 8 || line.substr(0, 6) != "METRIC") return false;
    const std::string_view kind = line.substr(6);
    return (kind == "ST" && rel.export_mode == EXPORT_TABLES) ||
           ((kind == "SU" || kind == "EU") && rel.export_mode == EXPORT_USERS) ||
           (kind == "EE" && rel.export_mode == EXPORT_ENTIRE);
}

int overflow_line(classic_walk& w)
{
    std::snprintf(w.opt->out->message, MESSAGE_SIZE,
                  "ERROR: 内部処理エラー([%llx] ダンプファイルバッファーオーバー(\"ct=%lld\"))",
                  static_cast<unsigned long long>(w.in.pos), static_cast<long long>(w.stmt_len));
    console_printf(stderr, "%s\n", w.opt->out->message);
    return RTN_ERROR;
}

int header_end_byte(classic_walk& w, int b)
{
    if (b == 0 || b == '\n') {
        const std::string_view line(reinterpret_cast<const char*>(w.stmt.data()), static_cast<size_t>(w.stmt_len));
        w.stmt_len = 0;
        if (is_header_end(w.release, line, b)) {
            w.dp->step = STEP_STATEMENTS;
        }
        return RTN_OK;
    }
    bool keep = (b >= 'A' && b <= 'Z') ||
                (w.release.version <= 8 && ((b >= '0' && b <= '9') || b == '.'));
    if (!keep) {
        return RTN_OK;
    }
    if (w.stmt_len + 1 >= STATEMENT_BUFFER) {
        return overflow_line(w);
    }
    w.stmt[static_cast<size_t>(w.stmt_len++)] = static_cast<unsigned char>(b);
    return RTN_OK;
}

int statement_byte(classic_walk& w, int b)
{
    if (b == 0 || b == '\n') {
        w.terminator = static_cast<unsigned char>(b);
        if (w.stmt_len == 0) {
            return RTN_OK;
        }
        int rc = walk_statement(w);
        w.stmt_len = 0;
        return rc;
    }
    if (w.stmt_len + 1 >= STATEMENT_BUFFER) {
        w.stmt_len = 0;  // an overlong statement is dropped
    }
    w.stmt[static_cast<size_t>(w.stmt_len++)] = static_cast<unsigned char>(b);
    return RTN_OK;
}

// Trigger and ALTER bodies end where a NUL byte follows a NUL byte.
void body_byte(classic_walk& w, int b)
{
    dump* dp = w.dp;
    if (dp->step == STEP_ALTER && dp->data_step < ALTER_BODY) {
        ++dp->data_step;
        return;
    }
    if (b == 0 && w.terminator == 0) {
        dp->step = STEP_STATEMENTS;
        w.stmt_len = 0;
        return;
    }
    w.terminator = static_cast<unsigned char>(b == 0 ? 0 : 1);
    if (b == 0 || b == '\n') {
        w.stmt_len = 0;
    } else if (++w.stmt_len >= STATEMENT_BUFFER && dp->step == STEP_TRIGGER) {
        w.stmt_len = 0;
        walk_pass_over(w);
    }
}

void reset_walk_fields(classic_walk& w)
{
    dump* dp = w.dp;
    w.tbl->charset = dp->tbl_charset;
    walk_clear_row(dp);
    dp->step = STEP_HEADER;
    dp->is_find_table = 0;
    w.opt->out->row_ct = 0;
    w.opt->out->warned_excel = false;
    w.opt->out->warned_thumbnail = false;
    w.opt->out->message[0] = '\0';
}

int allocate(classic_walk& w)
{
    try {
        w.stmt.resize(STATEMENT_BUFFER);
        w.row.resize(static_cast<size_t>(ROW_BUFFER_SIZE) + 1);
        w.lob.assign(LOB_SCRATCH, 0);
    } catch (...) {
        return RTN_NOMEMORY;
    }
    // Values are sized to each table when its rows begin.
    *w.rec = record{};
    return RTN_OK;
}

int walk_loop(classic_walk& w)
{
    int rc = RTN_OK;
    while (rc == RTN_OK && !w.stop) {
        if (w.dp->step == STEP_DATA_HEADER) {
            rc = walk_data_header(w);
            continue;
        }
        int b = reader_byte(w.in);
        if (b < 0) {
            break;
        }
        switch (w.dp->step) {
        case STEP_HEADER:
            if (w.in.pos >= CLASSIC_HEADER_SIZE) {
                w.dp->step = STEP_HEADER_END;
            }
            break;
        case STEP_HEADER_END:
            rc = header_end_byte(w, b);
            break;
        case STEP_STATEMENTS:
            // exp follows a table's rows with a line feed; any other byte means that
            // damage forged the end word and the table's later rows were lost.
            if (w.rows_just_ended && b != '\n') {
                walk_note_damaged(w);
            }
            w.rows_just_ended = false;
            rc = statement_byte(w, b);
            break;
        default:
            body_byte(w, b);
            break;
        }
    }
    if (rc == RTN_OK && w.stop && w.rows_just_ended) {
        // The selected table is complete only if its end word was a real one.
        int b = reader_byte(w.in);
        if (b >= 0 && b != '\n') {
            walk_note_damaged(w);
        }
    }
    if (rc == RTN_OK && std::ferror(w.in.fp)) {
        rc = RTN_READ;
    }
    return rc;
}

}  // namespace

void walk_clear_row(dump* dp)
{
    clear_row_state(dp);
    dp->data_step = CLASSIC_DATA_HEADER;
}

int classic_walk_run(classic_walk& w)
{
    if (allocate(w) != RTN_OK) {
        std::snprintf(w.opt->out->message, MESSAGE_SIZE, "ERROR: メモリ不足です。処理を中断します。");
        return RTN_NOMEMORY;
    }
    reset_walk_fields(w);
    rows_attach(w.output, w.opt);
    w.dp->rows = &w.output;
    std::rewind(w.in.fp);
    w.in.at = w.in.len = 0;
    w.in.pos = 0;
    int rc = walk_loop(w);
    // Rows still with the THREADS workers came before whatever stopped the walk (a cut,
    // damage): a failure among them is the run's, as on one thread.
    const int synced = pipeline_sync(w.output);
    if (synced != RTN_OK) {
        rc = synced;
    }
    int end = rows_table_end(w.output, rc == RTN_OK ? table_status::complete
                                       : rc == RTN_MAXROWS ? table_status::row_limit
                                                           : table_status::failed);
    if (rc == RTN_OK) {
        rc = end;
    }
    w.dp->rows = nullptr;
    reader_stop_ahead(w.in);
    walk_close_table_file(w);
    values_free(w.rec);
    return rc;
}
