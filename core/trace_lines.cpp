/*
 * Writes printf-style lines to one shared stream, kept in an atomic pointer that starts null.
 */
#include "core/trace_lines.h"

#include <atomic>
#include <cstdarg>

namespace {

std::atomic<FILE*> trace_out{nullptr};

}  // namespace

void trace_enable(FILE* out) { trace_out = out; }

void trace_line(const option* opt, const char* format, ...)
{
    // Loaded once, so a concurrent switch-off cannot null it between check and write.
    FILE* out = trace_out.load();
    if (out == nullptr || opt == nullptr || opt->is_debug != 1) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(out, format, ap);
    va_end(ap);
}
