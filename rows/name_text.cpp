/*
 * Hands names to the character set conversions, one function for each direction, and compares
 * names byte by byte without converting them, so both sides of a comparison must already be in the
 * same character set.
 */
#include "rows/name_text.h"

#include "core/codes.h"
#include "values/charset_convert.h"
#include "values/charset_display.h"
#include "values/charset_lead.h"

std::string classic_name_to_sjis(int charset, std::string_view name)
{
    return qln_display_name(charset, name, NAME_SHOWN_LEN);
}

std::string classic_name_from_sjis(int charset, std::string_view name) { return qln_stored_name(charset, name); }

bool names_equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only a to z are folded, whatever the locale: emp_1 equals EMP_1, and other bytes must
        // match exactly.
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}
