/*
 * Compares an output with the dump through stat() and refuses a match with a message and RTN_OPEN.
 * Both entry points take the dump's identity first and return RTN_OK when either side cannot be
 * examined.
 */
#include "core/same_file.h"

#include <sys/stat.h>

#include "core/console_text.h"
#include "core/native_path.h"

namespace {

// Inode numbers are unique only within one device, so both must match.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool dump_identity(const option* opt, struct stat* st)
{
    return opt->dump_file[0] != '\0' && ::stat(native_path(opt->dump_file).c_str(), st) == 0;
}

int refuse(const option* opt, const std::string& shown)
{
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 出力先(\"%s\")がダンプファイル(\"%s\")と同じファイルです。",
                  shown.c_str(), path_for_message(opt->dump_file).c_str());
    return RTN_OPEN;
}

}  // namespace

int refuse_dump_as_output(const option* opt, const std::string& native)
{
    struct stat dump_st, out_st;
    // An output that does not exist yet fails stat() and so passes.
    if (!dump_identity(opt, &dump_st) || ::stat(native.c_str(), &out_st) != 0) return RTN_OK;
    return same_file(dump_st, out_st) ? refuse(opt, path_for_message(native.c_str())) : RTN_OK;
}

int refuse_dump_as_stream(const option* opt, FILE* fp)
{
    struct stat dump_st, out_st;
    if (!dump_identity(opt, &dump_st) || ::fstat(fileno(fp), &out_st) != 0) return RTN_OK;
    return same_file(dump_st, out_st) ? refuse(opt, fp == stdout ? "標準出力" : "") : RTN_OK;
}
