#include "values/charset_names.h"

#include <cstring>

#include "core/codes.h"

namespace {

struct charset_name {
    const char* name;
    int code;
};

constexpr charset_name ORACLE_NAMES[] = {
    {"JA16EUC", CS_EUC},   {"JA16EUCTILDE", CS_EUC},   {"EUC", CS_EUC},
    {"JA16SJIS", CS_SJIS}, {"JA16SJISTILDE", CS_SJIS}, {"AL16UTF16", CS_UTF16},
    {"AL32UTF8", CS_UTF8}, {"UTF8", CS_UTF8},
};

}  // namespace

int qln_charset_code(const char* name)
{
    if (name == nullptr) return CS_UNKNOWN;
    for (const auto& n : ORACLE_NAMES) {
        if (std::strcmp(n.name, name) == 0) return n.code;
    }
    return CS_UNKNOWN;
}
