// The walk over the dump's 4096-byte blocks shared by the three modes: each table's
// metadata is read and parsed by the Data Pump reader, then the mode decides what
// becomes of the table's rows.
#include "mask/mask_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "core/native_path.h"
#include "datapump/expdp_data.h"
#include "datapump/expdp_ddl.h"
#include "mask/mask_data_pass.h"
#include "mask/mask_listing.h"
#include "mask/mask_pass.h"
#include "mask/mask_row_walk.h"
#include "mask/mask_run_file.h"

namespace {

// Lets the unique_ptr close the dump on every way out of the walk.
struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};

// What the three modes share while walking. `position` is where the next block is looked for, and
// the row readers move it on; `metadata_start` stays at the start of the table last found, for its
// text length and for messages. The buffers and the table are reused from one table to the next,
// and `text` has one byte more than the reader may fill, for the terminator.
struct mask_walk {
    option* opt = nullptr;
    const mask_settings* ms = nullptr;
    mask_random* rng = nullptr;
    std::unique_ptr<FILE, file_closer> fp;
    int64_t position = 0;
    int64_t metadata_start = 0;
    std::vector<char> text = std::vector<char>(EXPDP_TEXT_SIZE + 1);
    std::vector<char> block = std::vector<char>(EXPDP_BLOCK_SIZE);
    std::unique_ptr<table> tbl = std::make_unique<table>();
    int charset = 0;  // the previous table's character set, the next one's default
};

unsigned long long ull(int64_t v) { return static_cast<unsigned long long>(v); }

int open_input(mask_walk& w)
{
    option* opt = w.opt;
    w.fp.reset(native_fopen(opt->dump_file, "rb"));
    struct stat st {};
    if (!w.fp || fstat(fileno(w.fp.get()), &st) != 0) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイルオープンエラー (\"%s\")", path_for_message(opt->dump_file).c_str());
        return RTN_OPEN;
    }
    // The layout is whole blocks: a dump cut short would be copied with its last table torn.
    if (st.st_size % EXPDP_BLOCK_SIZE != 0) {
        // The address reported is where the incomplete block starts: a file of 10000 bytes gives
        // 8192.
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(fread() %s address=[%llx])", path_for_message(opt->dump_file).c_str(),
                      ull(st.st_size - st.st_size % EXPDP_BLOCK_SIZE));
        return RTN_READ;
    }
    return RTN_OK;
}

// The next table's metadata: RTN_OK with the table parsed (or its parse code in *parsed),
// RTN_NOTFOUND at the end of the dump, or a failure.
int next_table(mask_walk& w, int* parsed)
{
    option* opt = w.opt;
    for (;;) {
        // Seeks on every turn, since reading a table's rows may have left the stream anywhere.
        if (fseeko(w.fp.get(), w.position, SEEK_SET) != 0) return RTN_READ;
        size_t got = std::fread(w.block.data(), 1, w.block.size(), w.fp.get());
        // Nothing left at a block boundary is the normal end of the dump; a partial block is an
        // error.
        if (got == 0) return RTN_NOTFOUND;
        if (got != w.block.size()) {
            std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(fread() %s address=[%llx])", path_for_message(opt->dump_file).c_str(),
                          ull(w.position));
            return RTN_READ;
        }
        if (expdp_is_metadata_block(w.block.data(), w.block.size())) break;
        w.position += EXPDP_BLOCK_SIZE;
    }
    // Saved before the read moves `position` past the document, as the difference between the two
    // is the text's length.
    w.metadata_start = w.position;
    int rc = e2c_read_expdp_ddl(opt, w.fp.get(), &w.position, w.block.data(), w.text.data(), EXPDP_TEXT_SIZE);
    if (rc != RTN_OK) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_read_expdp_ddl() rc=%d address=[%llx])", rc,
                      ull(w.metadata_start));
        return rc;
    }
    size_t length = std::min(static_cast<size_t>(w.position - w.metadata_start), EXPDP_TEXT_SIZE);
    w.text[length] = '\0';
    static const char end_tag[] = "</ROWSET>";
    // sizeof counts the terminator, so end_tag is 10 bytes of which 9 are compared. The length
    // test comes first and keeps the comparison from starting in front of the buffer.
    if (length < sizeof end_tag || std::memcmp(w.text.data() + length - (sizeof end_tag - 1), end_tag, sizeof end_tag - 1) != 0) {
        // The file ends inside the document: the dump has been cut short.
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイル読み込みエラー (\"%s\")", path_for_message(opt->dump_file).c_str());
        return RTN_READ;
    }
    *w.tbl = table{};
    w.tbl->charset = w.charset;
    *parsed = e2c_parse_expdp_ddl(opt, w.text.data(), length, w.tbl.get());
    // Taken over before the parse code is judged, so a refused table hands its character set on
    // too.
    w.charset = w.tbl->charset;
    // A table the reader cannot take (a damaged type number too) is copied as it is.
    if (*parsed != RTN_OK && *parsed != RTN_UNSUPPORTED && *parsed != RTN_OVERFLOW && *parsed != RTN_FORMAT) {
        // A negative code that came with a message keeps it; a positive code, or an empty message,
        // gets the general one.
        if (*parsed > 0 || opt->out->message[0] == '\0') {
            std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(e2c_parse_expdp_ddl() rc=%d address=[%llx])",
                          *parsed, ull(w.metadata_start));
        }
        return *parsed < 0 ? *parsed : RTN_ERROR;
    }
    return RTN_OK;
}

// Leaves a table's rows as they are: the walk goes on at the next block.
void skip_rows(mask_walk& w) { w.position = expdp_next_block(w.position); }

// Makes the masked copy. For a table that parses, the order is fixed: begin, account for the bytes
// up to the rows, mask or skip the rows, account for those, then end. The pass's `consumed` has to
// equal `position` when the table ends, or mask_pass_table_end() fails.
int masking_run(mask_walk& w)
{
    option* opt = w.opt;
    mask_pass pass;
    int rc = mask_pass_open(&pass, opt, w.ms, w.rng);
    if (rc != RTN_OK) return rc;
    int parsed = 0;
    while ((rc = next_table(w, &parsed)) == RTN_OK) {
        const table& tbl = *w.tbl;
        if (parsed != RTN_OK) {
            // Fails only if a rule concerns the table. Otherwise its bytes are not accounted for
            // here: the next table's first mask_pass_consumed() call starts from the old count and
            // covers them.
            rc = mask_pass_table_refused(&pass, tbl, parsed, tbl.message);
            if (rc != RTN_OK) return rc;
            skip_rows(w);
            continue;
        }
        if ((rc = mask_pass_table_begin(&pass, tbl, e2c_is_master_table(&tbl, nullptr))) != RTN_OK) return rc;
        bool ruled = false;
        // A master table never turns this on, because mask_pass_table_begin() leaves its columns
        // without rules.
        for (int r : pass.column_rule) ruled = ruled || r >= 0;
        if ((rc = mask_pass_consumed(&pass, pass.consumed, static_cast<uint64_t>(w.position) - pass.consumed)) != RTN_OK) {
            return rc;
        }
        if (ruled) {
            uint64_t end = 0;
            bool walked = false;
            // The row walk is tried only if the settings ask for it. When it returns RTN_OK with
            // `walked` still false, the Data Pump reader takes the rows from the same position.
            if (w.ms->row_walk) {
                rc = mask_walk_rows(&pass, tbl, static_cast<uint64_t>(w.position), &end, &walked);
                if (rc != RTN_OK) return rc;
            }
            if (walked) {
                w.position = static_cast<int64_t>(end);
            } else {
                rc = mask_data_pass(opt, w.fp.get(), &w.position, w.tbl.get(), &pass);
                if (rc != RTN_OK) return rc;
            }
        } else {
            skip_rows(w);
        }
        rc = mask_pass_consumed(&pass, pass.consumed, static_cast<uint64_t>(w.position) - pass.consumed);
        if (rc == RTN_OK) rc = mask_pass_table_end(&pass, static_cast<uint64_t>(w.position));
        if (rc != RTN_OK) return rc;
    }
    // The loop ends well only with RTN_NOTFOUND, the end of the dump; any other code is
    // next_table()'s failure.
    if (rc != RTN_NOTFOUND) return rc;
    std::string warnings;
    if ((rc = mask_pass_finish(&pass, &warnings)) != RTN_OK) return rc;
    console_write(stderr, warnings);
    return RTN_OK;
}

// Collects entries from every table that parses and is not a master table, and passes over the
// others silently. The text is printed after the last table, so a walk that fails prints no
// partial listing.
int listing_run(mask_walk& w)
{
    mask_listing listing;
    int parsed = 0;
    int rc = RTN_OK;
    while ((rc = next_table(w, &parsed)) == RTN_OK) {
        if (parsed == RTN_OK && !e2c_is_master_table(w.tbl.get(), nullptr)) {
            rc = mask_listing_add(&listing, w.opt, w.fp.get(), &w.position, w.tbl.get());
            if (rc != RTN_OK) return rc;
        }
        skip_rows(w);
    }
    if (rc != RTN_NOTFOUND) return rc;
    console_write(stdout, mask_listing_text(listing));
    return RTN_OK;
}

// Only the first ordinary table counts: the run file is written from it and the function returns
// from inside the loop. Getting past the loop with RTN_NOTFOUND therefore means the dump had no
// such table.
int run_file_run(mask_walk& w)
{
    int parsed = 0;
    int rc = RTN_OK;
    while ((rc = next_table(w, &parsed)) == RTN_OK) {
        if (parsed != RTN_OK || e2c_is_master_table(w.tbl.get(), nullptr)) {
            skip_rows(w);
            continue;
        }
        std::string warnings, message;
        rc = mask_write_run_file(*w.tbl, ".", w.rng, &warnings, &message);
        // Warnings and message are passed on before the code is returned, on success as well as on
        // failure.
        console_write(stderr, warnings);
        std::snprintf(w.opt->out->message, MESSAGE_SIZE, "%s", message.c_str());
        return rc;
    }
    if (rc != RTN_NOTFOUND) return rc;
    std::snprintf(w.opt->out->message, MESSAGE_SIZE, "ERROR: ダンプファイルにテーブルがありません。(%s)", path_for_message(w.opt->dump_file).c_str());
    return RTN_ERROR;
}

}  // namespace

int mask_run(option* opt, const mask_settings* ms, mask_random* rng)
{
    mask_walk w;
    w.opt = opt;
    w.ms = ms;
    w.rng = rng;
    // Has to be empty at the start, since next_table() takes an empty message as a sign that the
    // parser left none.
    opt->out->message[0] = '\0';
    int rc = open_input(w);
    if (rc != RTN_OK) return rc;
    switch (opt->out_mode) {
    case MASK_OUT_LIST: return listing_run(w);
    case MASK_OUT_RUN_FILE: return run_file_run(w);
    default: return masking_run(w);
    }
}
