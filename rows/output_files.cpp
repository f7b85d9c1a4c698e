#include "rows/output_files.h"

#include <cstdio>
#include <set>
#include <string>

#include <unistd.h>

#include "rows/name_text.h"
#include "core/console_text.h"
#include "core/lazy_file.h"
#include "core/native_path.h"
#include "core/run_output.h"
#include "core/same_file.h"

namespace {

// Table and LOB files written since the run's output was opened.
std::set<std::string>& table_files()
{
    static std::set<std::string> files;
    return files;
}

// The path of the table file open now (empty when none is), for its creation at the
// table's begin.
std::string& current_table_file()
{
    static std::string path;
    return path;
}

// Rows are written a line at a time; a large buffer keeps that from costing a write
// call every few lines. Standard output keeps its own buffering on a terminal, where
// the user watches the lines come.
constexpr size_t OUTPUT_BUFFER = 1 << 20;

// Plain arrays, not destroyed at exit: the streams are flushed after destructors run.
char file_buffer[OUTPUT_BUFFER];
char stdout_buffer[OUTPUT_BUFFER];
FILE* file_buffer_user = nullptr;  // the open file writing through file_buffer

void buffer_output(FILE* fp)
{
    if (fp != stdout) {
        if (file_buffer_user == nullptr) {  // a second open file keeps the default buffer
            std::setvbuf(fp, file_buffer, _IOFBF, sizeof file_buffer);
            file_buffer_user = fp;
        }
    } else if (isatty(fileno(stdout)) == 0) {
        std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    }
}

// `path` is the file-system (UTF-8) form; the message is Shift-JIS like every message.
int open_failed(const option* opt, const std::string& path)
{
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: CSVファイルオープンエラー (\"%s\")", path_for_message(path.c_str()).c_str());
    return RTN_OPEN;
}

// `path` as the run's output, made at its first byte (or by create_table_file).
int open_lazily(const option* opt, const std::string& path)
{
    int rc = refuse_dump_as_output(opt, path);
    if (rc != RTN_OK) {
        return rc;
    }
    FILE* fp = lazy_fopen(path);
    if (fp == nullptr) {
        return open_failed(opt, path);
    }
    buffer_output(fp);
    opt->out->stream = fp;
    return RTN_OK;
}

}  // namespace

// Two tables of one name (two owners, or a table exported twice), or two LOB files named
// by one value, must not share a file: the later one gets "_2", "_3" ... behind its name.
std::string unused_path(const std::string& folder, const std::string& name, const std::string& extension)
{
    std::string path = join_path(folder, name + "." + extension);
    for (int n = 2; table_files().count(path) != 0; ++n) {
        path = join_path(folder, name + "_" + std::to_string(n) + "." + extension);
    }
    table_files().insert(path);
    return path;
}

int open_run_output(const option* opt)
{
    opt->out->stream = stdout;
    buffer_output(stdout);
    run_output_start(opt);
    table_files().clear();
    // Standard output appended to the dump would grow it while it is read.
    int rc = refuse_dump_as_stream(opt, stdout);
    if (rc != RTN_OK) {
        return rc;
    }
    // A workbook is written by the workbook library, which opens its own file.
    if (opt->out_mode == OUT_MODE_LIST || opt->out_mode == OUT_MODE_LOB_FILES ||
        opt->out_method == OUT_METHOD_TEXT_PER_TABLE || opt->out_method == OUT_METHOD_EXCEL ||
        opt->out_file[0] == '\0') {
        return RTN_OK;
    }
    // Made at the first byte written: a table that is not in the dump leaves no empty file.
    return open_lazily(opt, native_path(opt->out_file));
}

int open_table_file(const option* opt, int charset, const char* table_name)
{
    close_output(opt);
    std::string folder = opt->out_file[0] != '\0' ? native_path(opt->out_file) : ".";
    std::string path = unused_path(folder, safe_file_name(charset, table_name), "csv");
    // Made when the table's rows begin (create_table_file) or at its first byte: a table
    // passed over before its rows leaves no file.
    int rc = open_lazily(opt, path);
    if (rc != RTN_OK) {
        return rc;
    }
    opt->out->row_ct = 0;
    current_table_file() = path;
    return RTN_OK;
}

int create_table_file(const option* opt)
{
    if (current_table_file().empty() || opt->out->stream == nullptr || opt->out->stream == stdout) {
        return RTN_OK;
    }
    return lazy_create(opt->out->stream) ? RTN_OK : open_failed(opt, current_table_file());
}

int close_output(const option* opt)
{
    // The row writer finishes what it began (the SQL script's last COMMIT) while the
    // output is still open.
    int ended = RTN_OK;
    if (opt->out->output_end != nullptr && opt->out->stream != nullptr) {
        ended = opt->out->output_end(opt);
    }
    if (opt->out->stream == file_buffer_user) {
        file_buffer_user = nullptr;
    }
    current_table_file().clear();
    int closed = run_output_close(opt);
    return ended != RTN_OK ? ended : closed;
}

int finish_output(const option* opt, int rc)
{
    const std::string kept = opt->out->message;
    const int closed = close_output(opt);
    table_files().clear();  // the run's names go with it, not kept until the next run
    if (closed == RTN_OK) {
        return rc;
    }
    if (rc != RTN_OK && rc != RTN_WRITE && rc != RTN_NOTFOUND) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "%s", kept.c_str());  // the run's own failure comes first
        return rc;
    }
    return closed;
}
