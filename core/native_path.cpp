#include "core/native_path.h"

#include "core/console_text.h"

std::string native_path(const char* sjis_path) { return sjis_to_utf8(sjis_path); }

FILE* native_fopen(const char* sjis_path, const char* mode)
{
    return std::fopen(native_path(sjis_path).c_str(), mode);
}
