/*
 * Runs one conversion from start to end: the outputs are opened, the dump is opened and measured,
 * its header is parsed, and the byte walk then goes over the stream. Each stage returns an RTN_
 * code, and the first failure keeps the later stages from starting. When the walk returns, its
 * flags and code are turned into the listing, a warning or the final result. The stages share the
 * dump and table records, which the header parse fills before the walk reads them.
 */
#include "classic/classic_driver.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "classic/classic_header.h"
#include "classic/classic_walk.h"
#include "rows/lob_values.h"
#include "rows/name_text.h"
#include "rows/output_files.h"
#include "classic/table_listing.h"
#include "core/console_text.h"
#include "core/damaged_tables.h"
#include "core/native_path.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

int open_dump(const option* opt, file_ptr* fp)
{
    fp->reset(native_fopen(opt->dump_file, "rb"));
    if (*fp == nullptr || std::fseek(fp->get(), 0, SEEK_END) != 0) {
        opt->out->dump_size = -101;
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイルオープンエラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return RTN_OPEN;
    }
    // The position at the end of the file is its size, so this must come before the rewind.
    opt->out->dump_size = ftello(fp->get());
    std::rewind(fp->get());
    return RTN_OK;
}

int read_header(const option* opt, FILE* fp, dump* dp, table* tbl, classic_release* rel)
{
    // Three zero bytes beyond the header: the parse reads up to there.
    unsigned char head[CLASSIC_HEADER_SIZE + 3] = {};
    if (std::fread(head, 1, CLASSIC_HEADER_SIZE, fp) != CLASSIC_HEADER_SIZE) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイル読込エラー (\"%s\")",
                      path_for_message(opt->dump_file).c_str());
        return RTN_READ;
    }
    // The parse wants the header from its fourth byte but may look at CLASSIC_HEADER_SIZE bytes: 3
    // + 256 = 259, just the array's length, the last three staying zero.
    if (classic_header_parse(head + 3, dp, tbl, rel) != RTN_OK) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイルヘッダ書式エラー");
        return RTN_FORMAT;
    }
    // Only possible after the parse, which sets env_charset. The converted name is a separate
    // string, so writing it back does not overlap its source.
    std::string owner = classic_name_to_sjis(dp->env_charset, tbl->owner);
    std::snprintf(tbl->owner, sizeof tbl->owner, "%s", owner.c_str());
    return RTN_OK;
}

// Runs for which a missing table is an outcome to report; a LOB run counts only when it names a
// table.
bool selects_one(const option* opt)
{
    return opt->out_mode == OUT_MODE_TABLE || opt->out_mode == OUT_MODE_FIRST ||
           (opt->out_mode == OUT_MODE_LOB_FILES && opt->selected_table_ct > 0);
}

int not_found(const option* opt)
{
    // A run for the first table of a dump that holds none says so, as the Data Pump
    // reader does, instead of failing without a word.
    const char* name = opt->selected_table_ct > 0 && opt->selected_tables[0].name[0] != '\0'
                           ? opt->selected_tables[0].name
                           : "*";
    if (opt->selected_partition_ct > 0 && opt->out_mode == OUT_MODE_TABLE) {
        std::snprintf(opt->out->message, MESSAGE_SIZE,
                      "WARNING: 指定されたテーブル(\"%s\") (パーティション(\"%s\"))がダンプファイルから見つかりませんでした。",
                      name, opt->selected_partitions[0].name + 1);
    } else {
        std::snprintf(opt->out->message, MESSAGE_SIZE,
                      "WARNING: 指定されたテーブル(\"%s\")がダンプファイルから見つかりませんでした。", name);
    }
    return RTN_NOTFOUND;
}

// A dump that ends before exp's closing records has been cut short, whatever the walk
// was reading; the table whose data it was reading is damaged.
int cut_short(classic_walk& w)
{
    if (w.in_table_data) walk_note_damaged(w);
    std::snprintf(w.opt->out->message, MESSAGE_SIZE,
                  "ERROR: ダンプファイル読み込みエラー (\"%s\") 終了レコードの前(%lldバイト目)でファイルが終わっています。",
                  path_for_message(w.opt->dump_file).c_str(), static_cast<long long>(w.in.pos));
    return RTN_READ;
}

// Settles the run's code from how the walk ended. RTN_OK with neither stop nor closed set means
// the bytes ran out early, so it becomes RTN_READ; a walk that stopped on purpose need not have
// met the closing EXIT.
int finish_walk(classic_walk& w, int rc)
{
    const option* opt = w.opt;
    if (rc == RTN_READ || (rc == RTN_OK && !w.stop && !w.closed)) {
        rc = cut_short(w);
    }
    if (rc != RTN_OK && rc != RTN_READ) {
        return rc;
    }
    if (opt->out_mode == OUT_MODE_LIST) {
        // The last entry's row count is still pending here and must be stored before the
        // partitions are summed. A cut dump is listed too, as far as it was read.
        walk_store_rows(w);
        listing_sum_partitions(w.cat);
        console_write(stdout, listing_text(w.cat, !w.damaged.empty()));
    } else if (rc == RTN_OK && selects_one(opt) && !w.found) {
        return not_found(opt);
    } else if (rc == RTN_OK && selects_one(opt) && w.refused_selected && w.damaged.size() <= 1) {
        // The one table asked for stopped short; runs over every table name the damaged
        // ones below instead.
        std::string name = classic_name_to_sjis(w.dp->env_charset, w.refused_name);
        std::snprintf(opt->out->message, MESSAGE_SIZE,
                      "WARNING: テーブル(\"%s\")の行データを解析できないため出力を中断しました。", name.c_str());
        return RTN_ERROR;
    }
    int damaged = damaged_tables_message(opt, w.damaged);
    // A read failure outranks the result for damaged tables.
    return rc != RTN_OK ? rc : damaged;
}

int convert(option* opt, catalogue* cat, dump* dp, table* tbl)
{
    file_ptr fp;
    classic_walk w;
    int rc = open_dump(opt, &fp);
    if (rc == RTN_OK) {
        rc = read_header(opt, fp.get(), dp, tbl, &w.release);
    }
    if (rc != RTN_OK) {
        return rc;
    }
    record rec{};
    w.opt = opt;
    w.cat = cat;
    w.dp = dp;
    w.tbl = tbl;
    w.rec = &rec;
    // The walk rewinds the file itself, so the header bytes read above pass through it again and
    // its position counts from the start of the dump. The handle stays owned by fp.
    w.in.fp = fp.get();
    return finish_walk(w, classic_walk_run(w));
}

}  // namespace

int classic_convert(option* opt, catalogue* cat)
{
    if (opt == nullptr || cat == nullptr) {
        return RTN_INVALID;
    }
    auto dp = std::make_unique<dump>();
    auto tbl = std::make_unique<table>();
    cat->entry_ct = 0;
    opt->out->lob_column_idx = -1;
    int rc = open_run_output(opt);
    if (rc == RTN_OK) {
        rc = convert(opt, cat, dp.get(), tbl.get());
    }
    // Called even when opening the outputs failed; what it returns is the run's result.
    return finish_output(opt, rc);
}
