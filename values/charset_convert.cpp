#include "values/charset_convert.h"

#include <cstring>
#include <new>

#include "core/codes.h"
#include "core/console_text.h"
#include "values/charset_converter.h"

namespace {

// The side buffer is kept up to this size; one that a long text widened is let go.
constexpr size_t KEPT_BUFFER = size_t{1} << 20;

// Shift-JIS to itself changes only names carried inside it.
bool leaves_unchanged(const charset_converter& cv, std::string_view text)
{
    return cv.run == charset_copy ||
           (cv.from == CS_SJIS && cv.to == CS_SJIS && text.find(CARRIED_OPEN) == std::string_view::npos);
}

// The writers convert value after value between the same two sets: the last converter
// prepared on this thread serves again (converters' tables live as long as the process).
const charset_converter& converter_for(int from, int to)
{
    thread_local charset_converter last;
    if (last.from != from || last.to != to) qln_charset_converter(from, to, &last);
    return last;
}

}  // namespace

int qln_convert_charset(int from, int to, std::string& text)
{
    try {
        const charset_converter& cv = converter_for(from, to);
        if (leaves_unchanged(cv, text)) return RTN_OK;
        // Converted on the side in a buffer kept between calls, then copied back: a
        // value costs no allocation once its text holds the result.
        thread_local std::string converted;
        converted.clear();
        qln_charset_run(cv, text, converted);
        text.assign(converted);
        if (converted.capacity() > KEPT_BUFFER) std::string().swap(converted);
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}

int qln_convert_charset_append(int from, int to, std::string_view in, std::string& out)
{
    try {
        const charset_converter& cv = converter_for(from, to);
        if (leaves_unchanged(cv, in)) {
            out.append(in);
        } else {
            qln_charset_run(cv, in, out);
        }
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}

long qln_convert_charset_put_utf8(int from, std::string_view in, char* out, size_t* replaced)
{
    return qln_charset_put_utf8(converter_for(from, CS_UTF8), in, out, replaced);
}

int qln_convert_charset_buffer(int from, int to, char* buffer, int32_t* length, size_t capacity)
{
    if (buffer == nullptr || length == nullptr || *length < 0 || static_cast<size_t>(*length) > capacity) {
        return RTN_INVALID;
    }
    const charset_converter& cv = converter_for(from, to);
    if (leaves_unchanged(cv, std::string_view(buffer, static_cast<size_t>(*length)))) return RTN_OK;
    size_t terminator = to == CS_UTF16 ? 2 : 1;
    try {
        std::string text;
        qln_charset_run(cv, std::string_view(buffer, static_cast<size_t>(*length)), text);
        if (text.size() + terminator > capacity || text.size() > INT32_MAX) return RTN_OVERFLOW;
        std::memcpy(buffer, text.data(), text.size());
        std::memset(buffer + text.size(), 0, terminator);
        *length = static_cast<int32_t>(text.size());
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}
