#include "values/charset_convert.h"

#include <cstring>
#include <new>

#include "core/codes.h"
#include "values/charset_cp932.h"
#include "values/charset_jis.h"
#include "values/charset_unicode.h"

namespace {

bool is_convertible(int code) { return code >= CS_JIS && code <= CS_UTF16; }

bool is_unicode(int code) { return code == CS_UTF8 || code == CS_UTF16; }

void decode_unicode(int code, std::string_view in, std::u16string& units)
{
    if (code == CS_UTF8) {
        utf8_to_units(in, units);
    } else {
        utf16be_to_units(in, units);
    }
}

void encode_unicode(int code, std::u16string_view units, std::string& out)
{
    if (code == CS_UTF8) {
        units_to_utf8(units, out);
    } else {
        units_to_utf16be(units, out);
    }
}

// First step of every route that is not Unicode to Unicode: the text in Shift-JIS.
void to_sjis(int from, std::string_view in, std::string& out)
{
    switch (from) {
    case CS_JIS:
        jis_to_sjis(in, out);
        break;
    case CS_EUC:
        euc_to_sjis(in, out);
        break;
    case CS_UTF8:
    case CS_UTF16: {
        std::u16string units;
        decode_unicode(from, in, units);
        units_to_cp932(units, out);
        break;
    }
    default:
        out.assign(in);
        break;
    }
}

// Second step: Shift-JIS to the target.
void from_sjis(int to, std::string_view in, std::string& out)
{
    switch (to) {
    case CS_JIS:
        sjis_to_jis(in, out);
        break;
    case CS_EUC:
        sjis_to_euc(in, out);
        break;
    case CS_UTF8:
    case CS_UTF16: {
        std::u16string units;
        cp932_to_units(in, units);
        encode_unicode(to, units, out);
        break;
    }
    default:
        out.assign(in);
        break;
    }
}

void convert(int from, int to, std::string_view in, std::string& out)
{
    if (is_unicode(from) && is_unicode(to)) {
        std::u16string units;
        decode_unicode(from, in, units);
        encode_unicode(to, units, out);
        return;
    }
    if (from == CS_SJIS) {
        from_sjis(to, in, out);
        return;
    }
    std::string sjis;
    to_sjis(from, in, sjis);
    if (to == CS_SJIS) {
        out.swap(sjis);
    } else {
        from_sjis(to, sjis, out);
    }
}

}  // namespace

int qln_convert_charset(int from, int to, std::string& text)
{
    if (from == to || !is_convertible(from) || !is_convertible(to)) return RTN_OK;
    try {
        std::string out;
        out.reserve(text.size() * 2);
        convert(from, to, text, out);
        text.swap(out);
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}

int qln_convert_charset_buffer(int from, int to, char* buffer, int32_t* length, size_t capacity)
{
    if (buffer == nullptr || length == nullptr || *length < 0 || static_cast<size_t>(*length) > capacity) {
        return RTN_INVALID;
    }
    if (from == to || !is_convertible(from) || !is_convertible(to)) return RTN_OK;
    size_t terminator = to == CS_UTF16 ? 2 : 1;
    try {
        std::string text(buffer, static_cast<size_t>(*length));
        int rc = qln_convert_charset(from, to, text);
        if (rc != RTN_OK) return rc;
        if (text.size() + terminator > capacity || text.size() > INT32_MAX) return RTN_OVERFLOW;
        std::memcpy(buffer, text.data(), text.size());
        std::memset(buffer + text.size(), 0, terminator);
        *length = static_cast<int32_t>(text.size());
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}
