#include "values/charset_display.h"

#include "core/codes.h"
#include "core/console_text.h"
#include "values/charset_ascii.h"
#include "values/charset_convert.h"
#include "values/charset_converter.h"
#include "values/charset_iconv.h"
#include "values/charset_lead.h"
#include "values/charset_table.h"

namespace {

bool is_output(int code) { return code >= CS_JIS && code <= CS_UTF16; }

// The converted text and whether every character made it.
bool convert_whole(int from, int to, std::string_view in, std::string& out)
{
    charset_converter cv;
    qln_charset_converter(from, to, &cv);
    // Trying forms is no conversion of a value: nothing is counted.
    return cv.run(cv, in, out) == 0;
}

}  // namespace

std::string qln_display_name(int charset, std::string_view name, size_t limit)
{
    // Most names are ASCII, which every set but UTF-16 and JIS holds as it stands.
    if (qln_charset_ascii_compatible(charset) && ascii_prefix(name) == name.size()) return std::string(name);
    std::string sjis;
    const bool whole = convert_whole(charset, CS_SJIS, name, sjis);
    if (charset == CS_SJIS || (!is_output(charset) && qln_charset_by_code(charset) == nullptr)) return sjis;
    std::string utf8;
    if (!convert_whole(charset, CS_UTF8, name, utf8)) return sjis;
    // Code page 932 maps a few characters one way (the em dash to the horizontal bar's
    // code): only a form that reads back as the name is kept.
    std::string back;
    if (whole && convert_whole(CS_SJIS, CS_UTF8, sjis, back) && back == utf8) return sjis;
    if (utf8.size() + 2 > limit) return sjis;
    return CARRIED_OPEN + utf8 + CARRIED_CLOSE;
}

std::string qln_stored_name(int charset, std::string_view held)
{
    if (charset == CS_SJIS && held.find(CARRIED_OPEN) == std::string_view::npos) return std::string(held);
    const oracle_charset* cs = qln_charset_by_code(charset);
    if (!is_output(charset) && cs == nullptr) return std::string(held);
    std::string utf8(held);
    qln_convert_charset(CS_SJIS, CS_UTF8, utf8);
    if (is_output(charset)) {
        qln_convert_charset(CS_UTF8, charset, utf8);
        return utf8;
    }
    // Names are short and converted once: the C library's converter serves here.
    iconv_handle cd = iconv_converter(cs->iconv_name, "UTF-8");
    std::string stored;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = qln_char_size(CS_UTF8, utf8, i);
        std::string one = cd ? iconv_one(cd.get(), std::string_view(utf8).substr(i, n)) : std::string();
        stored += one.empty() ? std::string("?") : one;
        i += n == 0 ? 1 : n;
    }
    return stored;
}
