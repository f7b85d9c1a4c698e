// The Data Pump driver: 4096-byte blocks, one metadata document per table or
// partition, the selection, the outputs and the run's closing message.
#include "datapump/datapump_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rows/output_files.h"
#include "core/console_text.h"
#include "core/damaged_tables.h"
#include "core/native_path.h"
#include "core/run_progress.h"
#include "datapump/expdp_data.h"
#include "datapump/expdp_ddl.h"
#include "datapump/expdp_listing.h"
#include "datapump/table_select.h"
#include "rows/pipeline_run.h"
#include "rows/row_output.h"

namespace {

struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};

// A metadata document's text, up to its limit: never cleared (the reader writes before
// it reads), so that a run touches no more of it than its documents fill.
struct document_text {
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(EXPDP_TEXT_SIZE);
    char* data() const { return bytes.get(); }
    size_t size() const { return EXPDP_TEXT_SIZE; }
};

struct pump_run {
    option* opt = nullptr;  // the run resolves a partitioned table's selection into it
    catalogue* cat = nullptr;
    std::unique_ptr<FILE, file_closer> fp;
    document_text text;
    std::vector<char> block;
    std::unique_ptr<table> tbl = std::make_unique<table>();
    dump dp{};
    int64_t position = 0;
    bool written = false;
    bool stop = false;
    std::string last_name;
    std::string file_table;           // OWNER.TABLE whose ALL=Y file is open
    std::set<std::string> file_names;  // file names written in this run
    int segment = 0;
    expdp_master_rows master;
    row_output output;  // the run's sink and hooks
    std::vector<std::string> damaged;  // tables not read whole, OWNER.TABLE
    // Block 0 says where the job's master table starts; expdp writes it after every
    // other table, so a dump that never reaches it has lost its end. 0: not said.
    int64_t master_at = 0;
    bool master_found = false;
    bool cut = false;  // the file ends before the end its blocks promise
};

bool partitioned(const table* tbl) { return tbl->is_partitioned; }

bool per_table_files(const option* opt)
{
    return opt->out_mode == OUT_MODE_ALL && opt->out_method == OUT_METHOD_TEXT_PER_TABLE;
}

int address_message(const option* opt, const char* what, int rc, int64_t at)
{
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(%s rc=%d address=[%llx])", what, rc,
                  static_cast<unsigned long long>(at));
    return rc;
}

int skip_to_next_block(pump_run& run)
{
    run.position = expdp_next_block(run.position);
    if (fseeko(run.fp.get(), run.position, SEEK_SET) != 0) {
        std::snprintf(run.opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(qln_fseek() address=[%llx])",
                      static_cast<unsigned long long>(run.position));
        return RTN_SEEK;
    }
    return RTN_OK;
}

// Partitions are chosen by the number of the document within its table.
bool is_selected(const pump_run& run)
{
    const option* opt = run.opt;
    const table* tbl = run.tbl.get();
    if (opt->selected_partition_ct > 0) {
        for (int i = 0; i < opt->selected_partition_ct; ++i) {
            const selected_partition& p = opt->selected_partitions[i];
            if (p.number == run.segment && (p.table[0] == '\0' || expdp_name_equal_nocase(p.table, tbl->name))) {
                return true;
            }
        }
        return false;
    }
    return expdp_table_is_named(opt, tbl);
}

// ALL=Y takes the tables of the owner that OWNER names, or of every owner. An SQL script
// leaves out the export job's master table: bookkeeping of the job that no database
// loads back as written (TABLE= still converts it).
bool taken_by_all(const pump_run& run)
{
    const option* opt = run.opt;
    const char* owner = opt->selected_tables[0].owner;
    if (owner[0] != '\0' && !expdp_name_equal_nocase(owner, run.tbl->owner)) return false;
    return opt->out_method != OUT_METHOD_SQL || !e2c_is_master_table(run.tbl.get(), nullptr);
}

bool add_entry(catalogue* cat, const table* tbl, int kind)
{
    catalogue_entry* added = cat != nullptr ? catalogue_add_entry(cat) : nullptr;
    if (added == nullptr) return false;
    catalogue_entry& e = *added;
    e.kind = kind;
    std::memcpy(e.owner, tbl->owner, sizeof e.owner);
    std::snprintf(e.name, sizeof e.name, "%s%s", kind == CAT_PARTITION ? "+" : "", tbl->name);
    if (catalogue_set_columns(&e, tbl->columns.data(), tbl->column_ct) != RTN_OK) e.column_ct = 0;
    e.rows = tbl->record_ct;
    e.damaged = false;
    return true;
}

void add_catalogue(pump_run& run)
{
    catalogue* cat = run.cat;
    const table* tbl = run.tbl.get();
    if (run.opt->out_mode == OUT_MODE_TABLE || cat == nullptr) return;
    if (!partitioned(tbl)) {
        add_entry(cat, tbl, CAT_TABLE);
        return;
    }
    if (run.segment <= 1) add_entry(cat, tbl, CAT_PARTITIONED);
    add_entry(cat, tbl, CAT_PARTITION);
}

// The rows of a table that is read: to the writer, or (listing runs) only counted,
// with the job's master rows collected.
int read_rows(pump_run& run)
{
    const option* opt = run.opt;
    expdp_master_columns at{};
    bool master = opt->out_mode == OUT_MODE_LIST && e2c_is_master_table(run.tbl.get(), &at);
    auto writer = opt->out->row_writer;
    if (master) {
        run.master.at = at;
        opt->out->master_columns = &run.master;
        opt->out->row_writer = expdp_collect_master_row;
    }
    run.dp.rows = &run.output;
    int rc = rows_consumed(run.output, run.position, consumed_role::metadata);
    if (rc == RTN_OK) rc = rows_table_begin(run.output, run.dp, *run.tbl, master);
    if (rc == RTN_OK) rc = rows_metadata_end(run.output, run.position);
    if (rc == RTN_OK) {
        rc = e2c_parse_expdp_data(opt, run.fp.get(), &run.position, run.tbl.get(), &run.dp);
        // Rows still with the THREADS workers came before whatever stopped the reader: a
        // failure among them is the table's, and the scan goes on from that row's block,
        // as on one thread.
        int64_t failed_row_end = 0;
        int synced = pipeline_end_table(run.output, &failed_row_end);
        if (synced != RTN_OK) {
            rc = synced;
            run.position = expdp_next_block(failed_row_end);
            if (fseeko(run.fp.get(), run.position, SEEK_SET) != 0) rc = RTN_SEEK;
        }
    }
    if (rc == RTN_OK) rc = rows_table_data_end(run.output, run.position);
    int end = rows_table_end(run.output, rc == RTN_OK ? table_status::complete
                                         : rc == RTN_MAXROWS ? table_status::row_limit
                                                             : table_status::failed);
    opt->out->master_columns = nullptr;
    opt->out->row_writer = writer;
    if (rc == RTN_OK) rc = end;
    if (rc == RTN_OK) rc = rows_progress(run.output, opt, run.position, true);
    return rc;
}

int open_table_output(pump_run& run)
{
    const table* tbl = run.tbl.get();
    std::string key = std::string(tbl->owner) + "." + tbl->name;
    if (!per_table_files(run.opt) || run.file_table == key) return RTN_OK;
    run.file_table = key;
    // A table of the same name of another owner keeps the first one's file: its own
    // file carries the owner in front.
    std::string name = tbl->name;
    if (!run.file_names.insert(name).second) {
        name = key;
        run.file_names.insert(name);
    }
    return open_table_file(run.opt, CS_SJIS, name.c_str());
}

// A table whose metadata holds a type or a size the reader does not take is passed over;
// the user hears which, unless another table was asked for.
void report_unreadable(pump_run& run)
{
    if (run.opt->out_mode == OUT_MODE_TABLE && !is_selected(run)) return;
    console_printf(stderr, "%s テーブル名: (%s)\n", run.tbl->message, run.tbl->name);
}

// A table not read whole is named at the run's end and marked in listings, with the
// rows read before the damage.
void note_damaged(pump_run& run)
{
    const table* tbl = run.tbl.get();
    std::string name = tbl->owner[0] != '\0' ? std::string(tbl->owner) + "." + tbl->name : tbl->name;
    if (run.damaged.empty() || run.damaged.back() != name) run.damaged.push_back(name);
    if (run.opt->out_mode != OUT_MODE_LIST || run.cat == nullptr) return;
    int before = run.cat->entry_ct;
    add_catalogue(run);
    if (run.cat->entry_ct > before) run.cat->entries[run.cat->entry_ct - 1].damaged = true;
}

// A table whose rows could not be read is passed over with a line on standard error;
// the run goes on with the next table and fails at its end.
void report_skipped(pump_run& run, int rc)
{
    const option* opt = run.opt;
    // LOB file runs pass over the tables without the LOB column: they are not damaged.
    bool no_lob_column = rc == RTN_ERROR && opt->out_mode == OUT_MODE_LOB_FILES;
    if (!no_lob_column) note_damaged(run);
    if (per_table_files(opt)) {
        close_output(opt);
        run.file_table.clear();
    }
    if (opt->out->message[0] != '\0') {
        console_printf(stderr, "%s テーブル名: (%s)\n", opt->out->message, run.tbl->name);
    } else {
        console_printf(stderr, "ERROR: 内部処理エラー(e2c_parse_expdp_data() rc=%d) テーブル名: (%s)\n", rc,
                       run.tbl->name);
    }
    opt->out->message[0] = '\0';
}

// The file ends before the end its blocks promise: it has been cut short where it ends.
int cut_message(pump_run& run)
{
    run.cut = true;
    std::snprintf(run.opt->out->message, MESSAGE_SIZE,
                  "ERROR: ダンプファイル読み込みエラー (\"%s\") 終了レコードの前(%lldバイト目)でファイルが終わっています。",
                  path_for_message(run.opt->dump_file).c_str(), static_cast<long long>(run.opt->out->dump_size));
    return RTN_READ;
}

// Rows that damage made the reader misread may have taken it past the documents of the
// tables behind: the scan looks for them again from the block after the table's own.
int rescan_after_document(pump_run& run, int64_t rows_start)
{
    run.position = rows_start;
    return skip_to_next_block(run);
}

int after_rows(pump_run& run, int rc, int64_t rows_start)
{
    const option* opt = run.opt;
    switch (rc) {
    case RTN_OK:
        run.written = true;
        add_catalogue(run);
        if (opt->out_mode == OUT_MODE_FIRST && opt->select_mode != SELECT_TABLE &&
            opt->select_mode != SELECT_PARTITION) {
            run.stop = true;
        }
        return RTN_OK;
    case 101:
        return RTN_ERROR;
    case RTN_MAXROWS:
        run.written = true;
        run.stop = true;
        return RTN_OK;
    case RTN_NOMEMORY:
    case RTN_UNSUPPORTED:
    case RTN_OPEN:
    case RTN_WRITE:
        return rc;
    case RTN_READ:
        note_damaged(run);
        if (!std::ferror(run.fp.get())) return cut_message(run);  // the rows ran into the file's end
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイル読み込みエラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return rc;
    case RTN_SEEK:
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(qln_fseek() address=[%llx])",
                      static_cast<unsigned long long>(run.position));
        return rc;
    default:
        report_skipped(run, rc);
        return rescan_after_document(run, rows_start);
    }
}

// One metadata document has been read into the text: its table, the selection, and
// its rows.
int one_table(pump_run& run, size_t length)
{
    option* opt = run.opt;
    table* tbl = run.tbl.get();
    table_clear(tbl);
    tbl->charset = run.dp.tbl_charset;
    int rc = e2c_parse_expdp_ddl(opt, run.text.data(), length, tbl);
    bool same = run.last_name == tbl->name;
    if (run.written && !same && (opt->out_mode == OUT_MODE_TABLE || opt->out_mode == OUT_MODE_FIRST) &&
        (opt->select_mode == SELECT_TABLE || opt->select_mode == SELECT_PARTITION)) {
        run.stop = true;
        return RTN_OK;
    }
    run.segment = (same ? run.segment : 0) + (partitioned(tbl) ? 1 : 0);
    run.last_name = tbl->name;
    if (rc == RTN_OVERFLOW || rc == RTN_UNSUPPORTED || rc == RTN_FORMAT) {
        report_unreadable(run);
        // A name over the limit, too many columns or a damaged type number: data the run
        // cannot give whole. (A real type the reader does not take is passed over as such.)
        if (rc != RTN_UNSUPPORTED && (opt->out_mode != OUT_MODE_TABLE || is_selected(run))) note_damaged(run);
        return skip_to_next_block(run);
    }
    if (rc != RTN_OK) return address_message(opt, "e2c_parse_expdp_ddl()", rc, run.position);
    run.dp.tbl_charset = tbl->charset;
    bool selected = is_selected(run);
    if (partitioned(tbl) && opt->select_mode == SELECT_NONE && (opt->out_mode != OUT_MODE_TABLE || selected)) {
        opt->select_mode = SELECT_TABLE;
    }
    if (!selected && opt->out_mode != OUT_MODE_ALL && opt->out_mode != OUT_MODE_LIST) return skip_to_next_block(run);
    if (opt->out_mode == OUT_MODE_ALL && !taken_by_all(run)) return skip_to_next_block(run);
    // A definition book describes the dump's tables, not the export job's bookkeeping.
    if (opt->out_mode == OUT_MODE_DEFINITIONS && opt->selected_table_ct <= 0 && e2c_is_master_table(run.tbl.get(), nullptr)) {
        return skip_to_next_block(run);
    }
    if ((rc = open_table_output(run)) != RTN_OK) return rc;
    const int64_t rows_start = run.position;
    return after_rows(run, read_rows(run), rows_start);
}

bool document_complete(const char* text, size_t length)
{
    static constexpr std::string_view end = "</ROWSET>";
    return length >= end.size() && std::string_view(text + length - end.size(), end.size()) == end;
}

// The master table's block number, big-endian at byte 0x36 of block 0.
int64_t master_offset(const char* block0)
{
    int64_t number = 0;
    for (int i = 0x36; i < 0x3A; ++i) number = number << 8 | static_cast<unsigned char>(block0[i]);
    return number * EXPDP_BLOCK_SIZE;
}

// expdp writes whole blocks, and the job's master table last: a file that ends inside a
// block, or before the master table, has been cut short, even where the cut fell between
// two tables and the scan skipped past it. A master table block that holds no document
// has been overwritten.
int end_of_file(pump_run& run)
{
    const option* opt = run.opt;
    bool whole_blocks = opt->out->dump_size % EXPDP_BLOCK_SIZE == 0;
    if (whole_blocks && (run.master_at == 0 || run.master_found)) return RTN_OK;
    if (whole_blocks && opt->out->dump_size > run.master_at) {
        std::snprintf(opt->out->message, MESSAGE_SIZE,
                      "ERROR: ダンプファイル読み込みエラー (\"%s\") ジョブのマスターテーブル(%lldバイト目)がありません。",
                      path_for_message(opt->dump_file).c_str(), static_cast<long long>(run.master_at));
        return RTN_READ;
    }
    return cut_message(run);
}

int scan(pump_run& run)
{
    const option* opt = run.opt;
    FILE* fp = run.fp.get();
    while (!run.stop) {
        int64_t start = run.position;
        size_t got = std::fread(run.block.data(), 1, EXPDP_BLOCK_SIZE, fp);
        if (got == 0 && !std::ferror(fp)) return end_of_file(run);
        if (got != static_cast<size_t>(EXPDP_BLOCK_SIZE) && !std::ferror(fp)) return cut_message(run);
        if (got != static_cast<size_t>(EXPDP_BLOCK_SIZE)) {
            std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(fread() %s address=[%llx])",
                          path_for_message(opt->dump_file).c_str(),
                          static_cast<unsigned long long>(start));
            return RTN_READ;
        }
        run.position += EXPDP_BLOCK_SIZE;
        progress_dump_read(run.position);
        if (start == 0) run.master_at = master_offset(run.block.data());
        bool metadata = expdp_is_metadata_block(run.block.data(), EXPDP_BLOCK_SIZE);
        // A compressed dump holds its master table's metadata packed.
        if (start == run.master_at && (metadata || std::memcmp(run.block.data(), "KGC", 3) == 0)) {
            run.master_found = true;
        }
        if (!metadata) continue;
        int64_t at = start;
        int rc = e2c_read_expdp_ddl(opt, fp, &at, run.block.data(), run.text.data(), run.text.size());
        if (rc == RTN_READ && !std::ferror(fp)) return cut_message(run);  // the document runs into the file's end
        if (rc != RTN_OK) return address_message(opt, "e2c_read_expdp_ddl()", rc, start);
        run.position = at;
        size_t length = std::min(static_cast<size_t>(at - start), run.text.size() - 1);
        if (!document_complete(run.text.data(), length)) {
            // The file ends inside the document (the dump has been cut short), or the
            // document outgrows its limit.
            if (at < opt->out->dump_size) {
                std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイル読み込みエラー (\"%s\")",
                              path_for_message(opt->dump_file).c_str());
                return RTN_READ;
            }
            return cut_message(run);
        }
        if ((rc = one_table(run, length)) != RTN_OK) return rc;
    }
    return RTN_OK;
}

int finish(pump_run& run)
{
    const option* opt = run.opt;
    if (opt->out_mode == OUT_MODE_LIST) {
        expdp_name_partitions(run.cat, run.master.rows);
        console_write(stdout, expdp_listing_text(run.cat, run.cut));
        return damaged_tables_message(opt, run.damaged);
    }
    if (!run.damaged.empty()) return damaged_tables_message(opt, run.damaged);
    if (run.written) return RTN_OK;
    if (opt->selected_partition_ct > 0) {
        std::snprintf(opt->out->message, MESSAGE_SIZE,
                      "WARNING: 指定されたパーティション(\"%s\")がダンプファイルから見つかりませんでした。",
                      opt->selected_partitions[0].name + 1);
    } else {
        const selected_table& t = opt->selected_tables[0];
        std::string name = opt->selected_table_ct > 0 ? t.name : "*";
        if (opt->selected_table_ct > 0 && t.owner[0] != '\0') name = std::string(t.owner) + "." + name;
        std::snprintf(opt->out->message, MESSAGE_SIZE,
                      "WARNING: 指定されたテーブル(\"%s\")がダンプファイルから見つかりませんでした。", name.c_str());
    }
    return RTN_NOTFOUND;
}

}  // namespace

int datapump_convert(option* opt, catalogue* cat)
{
    pump_run run;
    run.opt = opt;
    run.cat = cat;
    run.fp.reset(native_fopen(opt->dump_file, "rb"));
    if (run.fp == nullptr) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイルオープンエラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return RTN_OPEN;
    }
    if (fseeko(run.fp.get(), 0, SEEK_END) == 0) opt->out->dump_size = ftello(run.fp.get());
    std::rewind(run.fp.get());
    run.block.assign(EXPDP_BLOCK_SIZE, 0);
    if (cat != nullptr) cat->entry_ct = 0;
    opt->out->master_columns = nullptr;
    rows_attach(run.output, opt);
    int rc = open_run_output(opt);
    if (rc != RTN_OK) return rc;
    rc = scan(run);
    // A listing of a cut dump still shows what the dump holds, and says it is not whole.
    if (rc == RTN_READ && run.cut && opt->out_mode == OUT_MODE_LIST) {
        char message[MESSAGE_SIZE];
        std::memcpy(message, opt->out->message, MESSAGE_SIZE);
        finish(run);
        std::memcpy(opt->out->message, message, MESSAGE_SIZE);
    }
    if (rc == RTN_OK && rows_observing(&run.output) && fseeko(run.fp.get(), 0, SEEK_END) == 0) {
        rc = rows_consumed(run.output, ftello(run.fp.get()), consumed_role::metadata);
    }
    if (rc != RTN_OK && rc != RTN_NOMEMORY) damaged_tables_message(opt, run.damaged);
    return finish_output(opt, rc != RTN_OK ? rc : finish(run));
}
