/*
 * Sends UTF-16 code units to the encoder of the target set, appending to the output.
 */
#include "values/charset_encode.h"

#include "core/codes.h"
#include "values/charset_cp932.h"
#include "values/charset_jis.h"
#include "values/charset_unicode.h"

void units_to_charset(int to, std::u16string_view units, std::string& out, size_t* replaced)
{
    switch (to) {
    case CS_UTF16:
        units_to_utf16be(units, out);
        return;
    case CS_SJIS:
        units_to_cp932(units, out, replaced);
        return;
    case CS_EUC:
    case CS_JIS: {
        // EUC-JP and JIS are reached from Shift-JIS by arithmetic.
        std::string sjis;
        // Both steps add to the same counter. A character already replaced by '?' passes the
        // second step as plain ASCII, so it is not counted twice.
        units_to_cp932(units, sjis, replaced);
        if (to == CS_EUC) {
            sjis_to_euc(sjis, out, replaced);
        } else {
            sjis_to_jis(sjis, out, replaced);
        }
        return;
    }
    default:
        units_to_utf8(units, out, replaced);
        return;
    }
}
