#include "core/console_text.h"

#include <iconv.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/codes.h"
#include "core/message_catalogue.h"

namespace {

constexpr char PATH_OPEN = CARRIED_OPEN;
constexpr char PATH_CLOSE = CARRIED_CLOSE;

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

// One converter a direction and thread, opened on first use: opening one costs more than
// converting a message line.
const iconv_handle& to_utf8()
{
    thread_local const iconv_handle h("UTF-8", "CP932");
    return h;
}

const iconv_handle& to_sjis()
{
    thread_local const iconv_handle h("CP932", "UTF-8");
    return h;
}

// Converts with iconv, replacing each byte that does not convert by '?'.
std::string convert(const iconv_handle& h, std::string_view in)
{
    if (h.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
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

std::string lower(const char* v)
{
    std::string s(v);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first of the variables that is set and not empty, else "" (the C locale).
std::string locale_of(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return lower(v);
    }
    return "";
}

std::string charset_locale() { return locale_of({"LC_ALL", "LC_CTYPE", "LANG"}); }

bool names_sjis(const std::string& locale)
{
    for (const char* cs : {"sjis", "shift_jis", "shift-jis", "shiftjis", "cp932", "windows-31j", "ms932", "pck"}) {
        if (locale.find(cs) != std::string::npos) return true;
    }
    return false;
}

bool names_japanese(const std::string& locale)
{
    return locale.rfind("ja", 0) == 0 && (locale.size() == 2 || std::strchr("_.@", locale[2]) != nullptr);
}

bool valid_utf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                                                          : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// Shift-JIS text for a Shift-JIS console: carried paths are converted like everything else.
std::string sjis_for_console(std::string_view text)
{
    if (text.find(PATH_OPEN) == std::string_view::npos) return std::string(text);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t open = text.find(PATH_OPEN, i);
        out.append(text.substr(i, open - i));
        if (open == std::string_view::npos) break;
        size_t close = text.find(PATH_CLOSE, open + 1);
        out += utf8_to_sjis(text.substr(open + 1, close - open - 1));
        i = close == std::string_view::npos ? text.size() : close + 1;
    }
    return out;
}

}  // namespace

bool console_is_utf8()
{
    std::string s = charset_locale();
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
}

int console_charset()
{
    std::string s = charset_locale();
    if (console_is_utf8()) return CS_UTF8;
    if (s.find("euc") != std::string::npos || s.find("ujis") != std::string::npos) return CS_EUC;
    return CS_SJIS;
}

bool console_is_japanese()
{
    // As gettext does: LANGUAGE (a list, the first entry counts here) comes first, except
    // under the C locale, which cannot show Japanese anyway.
    std::string lang = locale_of({"LC_ALL", "LC_MESSAGES", "LANG"});
    if (lang.empty() || lang == "c" || lang == "posix") return false;
    std::string language = locale_of({"LANGUAGE"});
    if (!language.empty()) return names_japanese(language.substr(0, language.find(':')));
    return names_japanese(lang) || names_sjis(charset_locale());
}

bool console_types_sjis() { return console_is_japanese() && !console_is_utf8(); }

std::string sjis_to_utf8(std::string_view sjis)
{
    std::string out;
    for (size_t i = 0; i < sjis.size();) {
        size_t open = sjis.find(PATH_OPEN, i);
        out += convert(to_utf8(), sjis.substr(i, open - i));
        if (open == std::string_view::npos) break;
        size_t close = sjis.find(PATH_CLOSE, open + 1);
        out.append(sjis.substr(open + 1, close - open - 1));
        i = close == std::string_view::npos ? sjis.size() : close + 1;
    }
    return out;
}

std::string utf8_to_sjis(std::string_view utf8) { return convert(to_sjis(), utf8); }

std::string path_for_message(const char* path)
{
    std::string_view p(path);
    if (!valid_utf8(p)) return std::string(p);  // typed on a Shift-JIS console: already Shift-JIS
    std::string sjis = utf8_to_sjis(p);
    if (convert(to_utf8(), sjis) == p) return sjis;
    return PATH_OPEN + std::string(p) + PATH_CLOSE;
}

namespace {

std::string for_console(std::string_view sjis)
{
    if (!console_is_japanese()) return sjis_to_utf8(english_text(sjis));
    if (console_is_utf8()) return sjis_to_utf8(sjis);
    return sjis_for_console(sjis);
}

// The status line is drawn from a display thread while the run may print messages.
std::mutex& console_lock()
{
    static std::mutex m;
    return m;
}
FILE* status_on = nullptr;  // the stream that shows a status line now

constexpr std::string_view CLEAR_LINE = "\r\x1b[K";

void clear_status(FILE* stream)
{
    if (status_on != stream) return;
    std::fwrite(CLEAR_LINE.data(), 1, CLEAR_LINE.size(), stream);
    status_on = nullptr;
}

// Columns a console text takes: a wide (East Asian) character takes two.
size_t columns_of(unsigned char lead, bool utf8)
{
    if (utf8) return lead >= 0xE1 ? 2 : 1;
    return lead >= 0x81 && lead != 0xA0 && !(lead >= 0xA1 && lead <= 0xDF) ? 2 : 1;
}

// Cuts a console text to `width` columns on whole characters; control bytes from names
// in a dump must not reach the terminal as commands.
std::string fit_line(std::string text, size_t width)
{
    bool utf8 = !console_types_sjis();
    std::string out;
    size_t used = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = 1;
        if (utf8) {
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        } else if (columns_of(c, false) == 2) {
            n = 2;
        }
        n = std::min(n, text.size() - i);
        size_t cols = columns_of(c, utf8);
        if (used + cols > width) break;
        if (c < 0x20 || c == 0x7F) {
            out.push_back('?');
        } else {
            out.append(text, i, n);
        }
        used += cols;
        i += n;
    }
    return out;
}

size_t terminal_width(FILE* stream)
{
    winsize ws{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) return ws.ws_col;
    return 80;
}

}  // namespace

void console_write(FILE* stream, std::string_view sjis)
{
    std::string text = for_console(sjis);
    std::lock_guard<std::mutex> hold(console_lock());
    clear_status(stream);
    std::fwrite(text.data(), 1, text.size(), stream);
}

void console_status(FILE* stream, std::string_view sjis)
{
    // One column stays free: a line that fills the width makes some terminals wrap.
    std::string line = sjis.empty() ? std::string() : fit_line(for_console(sjis), terminal_width(stream) - 1);
    std::lock_guard<std::mutex> hold(console_lock());
    if (line.empty()) {
        clear_status(stream);
    } else {
        std::fwrite(CLEAR_LINE.data(), 1, CLEAR_LINE.size(), stream);
        std::fwrite(line.data(), 1, line.size(), stream);
        status_on = stream;
    }
    std::fflush(stream);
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
