#include "writers/xlsx_cell_text.h"

#include "values/charset_converter.h"

namespace {

bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

// Byte count of the well-formed UTF-8 character at text[i], or 0.
size_t utf8_char(std::string_view text, size_t i)
{
    auto c = static_cast<unsigned char>(text[i]);
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    auto second = static_cast<unsigned char>(text[i + 1]);
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

}  // namespace

bool xlsx_showable_utf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (is_control(c)) return false;
            ++i;
            continue;
        }
        size_t n = utf8_char(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void xlsx_cut_utf8(std::string& text, size_t bytes)
{
    if (text.size() <= bytes) return;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

bool xlsx_cell_text(const charset_converter& cv, std::string_view in, std::string& out)
{
    out.clear();
    // A set the converter does not know is copied as it is: beyond ASCII its bytes cannot be
    // read, even where they happen to look like UTF-8.
    if (cv.run == charset_copy && cv.from != CS_UTF8) {
        for (char c : in) {
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        }
    }
    if (qln_charset_run(cv, in, out) != 0) return false;
    // Equal sets copy without looking, so the result is tested as UTF-8 here.
    if (!xlsx_showable_utf8(out)) return false;
    xlsx_cut_utf8(out, XLSX_CELL_BYTES);
    return true;
}
