/*
 * Gathers the chosen LOB column's bytes piece by piece in one growing buffer in opt->out and
 * writes them as one file per row. e2c_load_lob must have taken a row's pieces before
 * lob_file_write runs, since the file gets whatever has gathered since the buffer was last
 * emptied. The write takes its name from a column or the row number, makes the path unique,
 * converts character LOBs and frees the buffer only after a successful write. e2c_end_of_lob
 * touches no bytes: it counts finished values in the dump state and marks the row's end.
 */
#include "core/trace_lines.h"
#include "rows/lob_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "rows/name_text.h"
#include "rows/output_files.h"
#include "core/console_text.h"
#include "core/native_path.h"
#include "core/same_file.h"
#include "values/charset_converter.h"
#include "values/charset_lob.h"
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
        // The first column of that name decides: another type, or a record with too few values to
        // reach it, gives no name, and lob_file_write then falls back to the row number.
        if ((col.type != COL_CHAR && col.type != COL_VARCHAR && col.type != COL_NUMBER) ||
            i >= rec->column_ct) {
            return {};
        }
        const value& v = rec->values[i];
        // Lengths from 1 to 254 pass; a longer value is refused whole, not cut.
        if (v.length <= 0 || v.length >= NAME_TEXT_LIMIT) {
            return {};
        }
        return safe_file_name(col.charset_id, std::string_view(v.text, static_cast<size_t>(v.length)));
    }
    return {};
}

// The set the chosen column's bytes are in when they are text (CLOB, NCLOB), else
// CS_UNKNOWN. Both readers chose the column by this name among the LOB columns.
int chosen_lob_charset(const option* opt, const dump* dp, const table* tbl)
{
    for (int i = 0; i < tbl->column_ct; ++i) {
        const column& col = tbl->columns[i];
        if ((col.type == COL_BLOB || col.type == COL_CLOB || col.type == COL_NCLOB) &&
            names_equal_nocase(col.name, opt->lob_column_name)) {
            return qln_lob_text_charset(dp->dump_type, col.type, col.charset_id);
        }
    }
    return CS_UNKNOWN;
}

// A character LOB goes out in the run's character set, as the text columns do; binary
// LOBs, and runs without conversion, keep the stored bytes (*bytes stays as it is).
int lob_file_bytes(const option* opt, const dump* dp, const table* tbl, std::string_view* bytes, std::string& text)
{
    const int from = chosen_lob_charset(opt, dp, tbl);
    if (opt->out_charset < 0 || from == CS_UNKNOWN) {
        return RTN_OK;
    }
    try {
        charset_converter cv;
        qln_charset_converter(from, opt->out_charset, &cv);
        // The converted text goes into the caller's string, because *bytes is left pointing into
        // it after the return.
        qln_charset_run(cv, *bytes, text);
        *bytes = text;
    } catch (const std::bad_alloc&) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: メモリ不足です。処理を中断します。");
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}

void empty_lob_buffer(const option* opt)
{
    std::free(opt->out->lob_buffer);
    opt->out->lob_buffer = nullptr;
    opt->out->lob_buffer_length = 0;
    opt->out->lob_buffer_size = 0;
}

}  // namespace

int e2c_load_lob(const option* opt, int ordinal, const unsigned char* bytes, int n)
{
    if (opt->out_mode != OUT_MODE_LOB_FILES || ordinal != opt->out->lob_column_idx || n <= 0) {
        return RTN_OK;
    }
    if (opt->out->lob_buffer == nullptr || opt->out->lob_buffer_length + n >= opt->out->lob_buffer_size) {
        // The new size adds n and 4096 to the old one: a first piece of 100 bytes gives 4196, and
        // 5000 more then give 13292. The sum is 64-bit so that it can be checked before it is
        // narrowed to int32_t.
        int64_t size = static_cast<int64_t>(n) + opt->out->lob_buffer_size + 4096;
        if (size > INT32_MAX) {
            return RTN_NOMEMORY;
        }
        // A failed realloc leaves the old block allocated, so lob_buffer keeps pointing to it
        // until the new one is known to exist.
        auto* grown = static_cast<unsigned char*>(std::realloc(opt->out->lob_buffer, static_cast<size_t>(size)));
        if (grown == nullptr) {
            return RTN_NOMEMORY;
        }
        opt->out->lob_buffer = grown;
        opt->out->lob_buffer_size = static_cast<int32_t>(size);
    }
    std::memcpy(opt->out->lob_buffer + opt->out->lob_buffer_length, bytes, static_cast<size_t>(n));
    opt->out->lob_buffer_length += n;
    return RTN_OK;
}

int lob_file_write(const option* opt, dump* dp, table* tbl, record* rec)
{
    if (opt->out->lob_column_idx < 0) {
        return RTN_OK;
    }
    std::string folder = opt->lob_file_directory[0] != '\0' ? native_path(opt->lob_file_directory) : ".";
    std::string name = name_from_column(opt, tbl, rec);
    if (name.empty()) {
        // With record_ct at 0 the file is named 1.
        name = std::to_string(static_cast<long long>(tbl->record_ct) + 1);
    }
    // No bytes gathered means no file; leaving before unused_path also keeps the name free for a
    // later row.
    if (opt->out->lob_buffer == nullptr) {
        return RTN_OK;
    }
    // Two rows may share a name value, or a value may be another row's number.
    std::string path = unused_path(folder, name, opt->lob_file_extension);
    // This must come before fopen, whose wb mode empties an existing file at once.
    int rc = refuse_dump_as_output(opt, path);
    if (rc != RTN_OK) {
        return rc;
    }
    std::string_view bytes(reinterpret_cast<const char*>(opt->out->lob_buffer), static_cast<size_t>(opt->out->lob_buffer_length));
    std::string converted;
    rc = lob_file_bytes(opt, dp, tbl, &bytes, converted);
    if (rc != RTN_OK) {
        return rc;
    }
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: LOBファイル(%s)オープンエラー。", path_for_message(path.c_str()).c_str());
        return RTN_OPEN;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // fclose stands first in the expression so that the file is closed even after a short write;
    // it also reports buffered bytes that could not be flushed.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: LOBファイル(%s)書き込みエラー。",
                      path_for_message(path.c_str()).c_str());
        return RTN_WRITE;
    }
    empty_lob_buffer(opt);
    return RTN_OK;
}

int e2c_end_of_lob(const option* opt, dump* dp, table* tbl)
{
    trace_line(opt, "e2c_end_of_lob() IN!!\n");
    if (dp->lob_length <= 0 || dp->is_last_chunk == 0) {
        return RTN_OK;
    }
    ++dp->col_ct;
    ++dp->lob_col_ct;
    trace_line(opt, "dump->lob_col_ct++; PASS9\n");
    dp->lob_length = 0;
    dp->is_last_chunk = 0;
    // With lob_column_ct at 2 and is_long_taw set, the third finished value ends the row.
    if (dp->lob_col_ct >= tbl->lob_column_ct + (tbl->is_long_taw ? 1 : 0)) {
        dp->is_end_lob = 1;
        trace_line(opt, "e2c_end_of_lob() dump->is_end_lob = 1!!   dump->lob_col_ct=%d table->lob_column_ct=%d\n",
                   dp->lob_col_ct, tbl->lob_column_ct);
    }
    if (dp->is_end_lob) {
        dp->lob_col_ct = 0;
        dp->is_end_record = 1;
    }
    return RTN_OK;
}
