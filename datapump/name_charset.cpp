/*
 * Converts a name through a temporary string, so the caller's buffer is written only once the
 * result is known to fit.
 */
#include "datapump/name_charset.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/codes.h"
#include "values/charset_display.h"

int expdp_name_to_sjis(int charset, char* name, size_t size)
{
    if (size == 0) return RTN_OVERFLOW;
    std::string held = qln_display_name(charset, name, size - 1);
    if (held.size() >= size) return RTN_OVERFLOW;
    std::memcpy(name, held.c_str(), held.size() + 1);
    return RTN_OK;
}
