#include "core/run_output.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "core/lazy_file.h"

namespace {

// Written out at this size: large enough that a write call costs nothing per row,
// small enough that memory stays flat.
constexpr size_t WRITE_AT = 1 << 20;
// A buffer that one very long row grew beyond this is given back after its write.
constexpr size_t KEEP_AT_MOST = 4 * WRITE_AT;
// Pieces formatted elsewhere from this size on are written as they stand.
constexpr size_t DIRECT_AT = 32 * 1024;

struct output_state {
    FILE* fp = nullptr;  // the stream the pending bytes belong to
    bool terminal = false;  // fp is a terminal: the user watches the lines come, row by row
    text_buffer pending;
    bool failed = false;      // a write of this run failed
    std::string failure;      // its message
};

// Never destroyed: a stream may still be flushed while the program's statics go.
output_state& state()
{
    static auto* s = new output_state;
    return *s;
}

int fail(const option* opt)
{
    output_state& s = state();
    if (!s.failed) {
        s.failed = true;
        s.failure = run_output_failure_text(opt);
    }
    std::snprintf(opt->out->message, MESSAGE_SIZE, "%s", s.failure.c_str());
    return RTN_WRITE;
}

// Bytes to the stream's descriptor as they stand, behind whatever the stream itself
// holds: a megabyte is not copied through the stream's buffer first. A stream without
// a descriptor (in memory) takes them the ordinary way.
bool write_through(FILE* fp, const char* bytes, size_t n)
{
    if (std::fflush(fp) != 0) return false;
    const int fd = lazy_descriptor(fp);
    if (fd == -2) return std::fwrite(bytes, 1, n, fp) == n;
    if (fd < 0) return false;
    while (n > 0) {
        const ssize_t written = ::write(fd, bytes, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

// The pending bytes to their stream; they are dropped either way, so a failed write
// is not tried again with every row.
bool write_pending()
{
    output_state& s = state();
    bool ok = true;
    if (!s.pending.empty() && s.fp != nullptr) {
        ok = write_through(s.fp, s.pending.data(), s.pending.size());
    }
    s.pending.reset(KEEP_AT_MOST);
    return ok;
}

void bind(output_state& s, FILE* fp)
{
    s.fp = fp;
    const int fd = fp != nullptr ? fileno(fp) : -1;
    s.terminal = fd >= 0 && isatty(fd) != 0;
}

}  // namespace

const char* run_output_failure_text(const option* opt)
{
    if (opt->out_mode == OUT_MODE_LIST) return "ERROR: 標準出力書き込みエラー";  // the listing
    return opt->out_method == OUT_METHOD_SQL ? "ERROR: SQLファイル書き込みエラー" : "ERROR: CSVファイル書き込みエラー";
}

void run_output_start(const option* opt)
{
    output_state& s = state();
    write_pending();  // a stream left behind by an earlier run
    bind(s, opt->out->stream);
    s.failed = false;
    s.failure.clear();
}

text_buffer& run_output_buffer(const option* opt)
{
    output_state& s = state();
    if (s.fp != opt->out->stream) {
        if (!write_pending()) fail(opt);
        bind(s, opt->out->stream);
    }
    return s.pending;
}

int run_output_done(const option* opt)
{
    output_state& s = state();
    if (s.pending.size() < WRITE_AT && !s.terminal) return RTN_OK;
    return run_output_flush(opt);
}

size_t run_output_gather(const option* opt)
{
    run_output_buffer(opt);
    return state().terminal ? 0 : WRITE_AT;
}

int run_output_write(const option* opt, const char* bytes, size_t n)
{
    output_state& s = state();
    text_buffer& pending = run_output_buffer(opt);
    // A large piece goes to the stream as it is, behind what is pending, not through a copy.
    if (n < DIRECT_AT || s.terminal) {
        pending.append(bytes, n);
        return run_output_done(opt);
    }
    if (!write_pending()) return fail(opt);
    if (s.fp != nullptr && !write_through(s.fp, bytes, n)) return fail(opt);
    return RTN_OK;
}

int run_output_flush(const option* opt)
{
    output_state& s = state();
    if (s.fp != opt->out->stream) run_output_buffer(opt);
    return write_pending() ? RTN_OK : fail(opt);
}

int run_output_close(const option* opt)
{
    FILE* fp = opt->out->stream;
    bool ok = run_output_flush(opt) == RTN_OK;
    if (fp == stdout) {
        ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && ok;
    } else if (fp != nullptr && fp != stderr) {
        // An earlier failed write leaves the stream's error flag; fclose alone may not say.
        ok = std::ferror(fp) == 0 && ok;
        ok = std::fclose(fp) == 0 && ok;
    }
    opt->out->stream = stdout;
    bind(state(), stdout);
    if (!ok) fail(opt);
    if (!state().failed) return RTN_OK;
    std::snprintf(opt->out->message, MESSAGE_SIZE, "%s", state().failure.c_str());
    return RTN_WRITE;
}
