#include "core/console_text.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct iconv_handle {
    iconv_t cd;
    iconv_handle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~iconv_handle()
    {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    iconv_handle(const iconv_handle&) = delete;
    iconv_handle& operator=(const iconv_handle&) = delete;
};

// Converts with iconv, replacing each byte that does not convert by '?'.
std::string convert(const char* to, const char* from, std::string_view in)
{
    iconv_handle h(to, from);
    if (h.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf.data();
        size_t room = buf.size();
        size_t rc = iconv(h.cd, &src, &left, &dst, &room);
        out.append(buf.data(), dst - buf.data());
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            ++src;
            --left;
            iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

bool names_utf8(const char* v)
{
    if (v == nullptr) return false;
    std::string s(v);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
}

}  // namespace

bool console_is_utf8()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return names_utf8(v);
    }
    return false;
}

std::string sjis_to_utf8(std::string_view sjis) { return convert("UTF-8", "CP932", sjis); }

std::string utf8_to_sjis(std::string_view utf8) { return convert("CP932", "UTF-8", utf8); }

void console_write(FILE* stream, std::string_view sjis)
{
    if (console_is_utf8()) {
        std::string text = sjis_to_utf8(sjis);
        std::fwrite(text.data(), 1, text.size(), stream);
    } else {
        std::fwrite(sjis.data(), 1, sjis.size(), stream);
    }
}

void console_printf(FILE* stream, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n > 0) {
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
        console_write(stream, text);
    }
    va_end(again);
}
