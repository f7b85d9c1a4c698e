#include "datapump/name_charset.h"

#include <cstdint>
#include <cstring>

#include "core/codes.h"
#include "values/charset_convert.h"

int expdp_name_to_sjis(int charset, char* name, size_t size)
{
    auto length = static_cast<int32_t>(std::strlen(name));
    int rc = qln_convert_charset_buffer(charset, CS_SJIS, name, &length, size);
    return rc == RTN_OVERFLOW ? RTN_OVERFLOW : RTN_OK;
}
