/*
 * Encodes one code point by either of two routes: units_to_charset for codes CS_JIS to CS_UTF16,
 * iconv from UTF-16BE for table sets.
 */
#include "values/charset_char.h"

#include "core/codes.h"
#include "values/charset_encode.h"
#include "values/charset_iconv.h"
#include "values/charset_table.h"
#include "values/charset_unicode.h"

std::string qln_char_in_charset(int charset, char32_t cp)
{
    std::u16string units;
    code_point_to_units(cp, units);
    if (charset >= CS_JIS && charset <= CS_UTF16) {
        std::string out;
        size_t replaced = 0;
        units_to_charset(charset, units, out, &replaced);
        // The count decides, since a substituted '?' looks like a real one.
        return replaced == 0 ? out : std::string();
    }
    const oracle_charset* cs = qln_charset_by_code(charset);
    if (cs == nullptr) return {};
    iconv_handle cd = iconv_converter(cs->iconv_name, "UTF-16BE");
    if (!cd) return {};
    // Byte order must match the "UTF-16BE" named above.
    std::string be;
    units_to_utf16be(units, be);
    return iconv_one(cd.get(), be);
}
