/*
 * Gathers the bytes of one chosen LOB column and writes them to a file per row, and tracks where
 * the LOB values of a Data Pump row end. e2c_load_lob appends chunks to opt->lob_buffer, and
 * lob_file_write later names the file, writes the buffer and frees it. e2c_end_of_lob does not
 * touch that buffer and works on the counters and flags of the dump.
 */
#include "core/trace_lines.h"
#include "classic/lob_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classic/name_text.h"
#include "classic/output_files.h"
#include "core/console_text.h"
#include "core/native_path.h"
#include "core/same_file.h"
#include "values/value.h"

namespace {

constexpr int NAME_TEXT_LIMIT = 255;

// The file name from LOB_FILE_COLUMN_NAME's value, or empty.
std::string name_from_column(const option* opt, const table* tbl, const record* rec)
{
    if (opt->lob_file_column_name[0] == '\0') {
        return {};
    }
    for (int i = 0; i < tbl->column_ct; ++i) {
        const column& col = tbl->columns[i];
        if (!names_equal_nocase(col.name, opt->lob_file_column_name)) {
            continue;
        }
        // The first column with the wanted name decides. If its type does not suit, or the record
        // stops before it, the result is empty and lob_file_write falls back to the record number.
        if ((col.type != COL_CHAR && col.type != COL_VARCHAR && col.type != COL_NUMBER) ||
            i >= rec->column_ct) {
            return {};
        }
        const value& v = rec->values[i];
        if (v.length <= 0 || v.length >= NAME_TEXT_LIMIT) {
            return {};
        }
        return safe_file_name(col.charset_id, std::string_view(v.text, static_cast<size_t>(v.length)));
    }
    return {};
}

void empty_lob_buffer(option* opt)
{
    // The size has to return to 0 with the pointer, because e2c_load_lob adds the old size when it
    // works out a new one.
    std::free(opt->lob_buffer);
    opt->lob_buffer = nullptr;
    opt->lob_buffer_length = 0;
    opt->lob_buffer_size = 0;
}

}  // namespace

int e2c_load_lob(option* opt, int ordinal, const unsigned char* bytes, int n)
{
    if (opt->out_mode != OUT_MODE_LOB_FILES || ordinal != opt->lob_column_idx || n <= 0) {
        return RTN_OK;
    }
    // Grows while at least one byte would not stay spare. A first chunk of 1000 bytes allocates
    // 5096; a second of 4096 would fill that exactly, so the buffer grows to 13288.
    if (opt->lob_buffer == nullptr || opt->lob_buffer_length + n >= opt->lob_buffer_size) {
        int64_t size = static_cast<int64_t>(n) + opt->lob_buffer_size + 4096;
        if (size > INT32_MAX) {
            return RTN_NOMEMORY;
        }
        // The result goes to its own pointer first: when realloc fails, the old block is still
        // valid and still belongs to opt.
        auto* grown = static_cast<unsigned char*>(std::realloc(opt->lob_buffer, static_cast<size_t>(size)));
        if (grown == nullptr) {
            return RTN_NOMEMORY;
        }
        opt->lob_buffer = grown;
        opt->lob_buffer_size = static_cast<int32_t>(size);
    }
    std::memcpy(opt->lob_buffer + opt->lob_buffer_length, bytes, static_cast<size_t>(n));
    opt->lob_buffer_length += n;
    return RTN_OK;
}

int lob_file_write(option* opt, dump* dp, table* tbl, record* rec)
{
    if (opt->lob_column_idx < 0) {
        return RTN_OK;
    }
    std::string folder = opt->lob_file_directory[0] != '\0' ? native_path(opt->lob_file_directory) : ".";
    std::string name = name_from_column(opt, tbl, rec);
    if (name.empty()) {
        // Numbers start at 1: with record_ct at 0 the file is named "1".
        name = std::to_string(static_cast<long long>(tbl->record_ct) + 1);
    }
    // No bytes were loaded for this row, so it gets no file.
    if (opt->lob_buffer == nullptr) {
        return RTN_OK;
    }
    // Two rows may share a name value, or a value may be another row's number.
    std::string path = unused_path(folder, name, opt->lob_file_extension);
    // Must come before fopen, because mode "wb" empties an existing file at once.
    int rc = refuse_dump_as_output(opt, path);
    if (rc != RTN_OK) {
        return rc;
    }
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        std::snprintf(opt->message, MESSAGE_SIZE, "ERROR: LOBファイル(%s)オープンエラー。", path_for_message(path.c_str()).c_str());
        return RTN_OPEN;
    }
    size_t n = static_cast<size_t>(opt->lob_buffer_length);
    bool ok = std::fwrite(opt->lob_buffer, 1, n, fp) == n;
    // fclose stands on the left so that it runs even after a failed write. Its result counts too,
    // since buffered bytes may reach the disk only here.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        std::snprintf(opt->message, MESSAGE_SIZE, "ERROR: LOBファイル(%s)書き込みエラー。",
                      path_for_message(path.c_str()).c_str());
        return RTN_WRITE;
    }
    empty_lob_buffer(opt);
    return RTN_OK;
}

int e2c_end_of_lob(option* opt, dump* dp, table* tbl)
{
    trace_line(opt, "e2c_end_of_lob() IN!!\n");
    // Chunks before the last one leave the counters alone.
    if (dp->lob_length <= 0 || dp->is_last_chunk == 0) {
        return RTN_OK;
    }
    ++dp->col_ct;
    ++dp->lob_col_ct;
    trace_line(opt, "dump->lob_col_ct++; PASS9\n");
    // Clearing both makes a repeated call return at the check above, so a value is counted once.
    dp->lob_length = 0;
    dp->is_last_chunk = 0;
    // With two BLOB columns and a LONG RAW, lob_column_ct is 2 and the row ends after the third
    // value.
    if (dp->lob_col_ct >= tbl->lob_column_ct + (tbl->is_long_taw ? 1 : 0)) {
        dp->is_end_lob = 1;
        trace_line(opt, "e2c_end_of_lob() dump->is_end_lob = 1!!   dump->lob_col_ct=%d table->lob_column_ct=%d\n",
                   dp->lob_col_ct, tbl->lob_column_ct);
    }
    // Tests the flag and not the count, so a flag already set before the call ends the row as
    // well.
    if (dp->is_end_lob) {
        dp->lob_col_ct = 0;
        dp->is_end_record = 1;
    }
    return RTN_OK;
}
