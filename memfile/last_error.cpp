// The last error of the memory-file calls, kept per thread.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "memfile/memfile_private.h"

namespace {

// Holds one error code and one formatted text per thread. Failing calls return the result of
// mfile_fail, which sets both, while mfile_set_message replaces the text and leaves the code
// alone.
thread_local int last_code = 0;
thread_local std::string last_text;

void format_into(std::string& out, const char* format, va_list args)
{
    va_list again;
    // The first vsnprintf only measures and uses up args, so the second pass needs its own copy.
    // Arguments must not point into out, which is overwritten between the two.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    out.assign(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
}

}  // namespace

void mfile_clear_error()
{
    last_code = 0;
    last_text.clear();
}

int mfile_fail(int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_into(last_text, format, args);
    va_end(args);
    last_code = code;
    return code;
}

void mfile_set_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    format_into(last_text, format, args);
    va_end(args);
}

int mlast_error()
{
    return last_code;
}

const char* mlast_message()
{
    return last_text.c_str();
}
