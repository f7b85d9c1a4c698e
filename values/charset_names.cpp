#include "values/charset_names.h"

#include <cstring>

#include "core/codes.h"
#include "values/charset_table.h"

int qln_charset_code(const char* name)
{
    if (name == nullptr) return CS_UNKNOWN;
    // "EUC" is no Oracle name but has always been accepted for EUC-JP.
    if (std::strcmp(name, "EUC") == 0) return CS_EUC;
    const oracle_charset* cs = qln_charset_by_name(name);
    return cs != nullptr ? cs->code : CS_UNKNOWN;
}
