/*
 * Checks that a character-set name gives its internal code by exact match alone, with CS_UNKNOWN
 * for a near miss, an empty name or a null pointer.
 */
#include <gtest/gtest.h>

#include "core/codes.h"
#include "values/charset_names.h"

TEST(CharsetNames, OracleNamesMapExactly)
{
    struct {
        const char* name;
        int code;
    } cases[] = {
        {"JA16SJIS", CS_SJIS}, {"JA16SJISTILDE", CS_SJIS}, {"JA16EUC", CS_EUC},   {"JA16EUCTILDE", CS_EUC},
        {"EUC", CS_EUC},       {"AL32UTF8", CS_UTF8},      {"UTF8", CS_UTF8},     {"AL16UTF16", CS_UTF16},
        // case-sensitive, whole names only
        {"ja16sjis", CS_UNKNOWN}, {"JA16SJIS ", CS_UNKNOWN}, {"JA16", CS_UNKNOWN}, {"AL32UTF8X", CS_UNKNOWN},
        {"UTF-8", CS_UNKNOWN},    {"WE8ISO8859P1", CS_ORACLE + 31}, {"", CS_UNKNOWN},  {nullptr, CS_UNKNOWN},
        {"ZHS16GBK", CS_ORACLE + 852}, {"WE8MSWIN1252", CS_ORACLE + 178}, {"we8mswin1252", CS_UNKNOWN},
        {"WE8UNKNOWN", CS_UNKNOWN},
    };
    for (const auto& c : cases) {
        // The null case needs its own label, because streaming a null char pointer is undefined
        // behaviour.
        EXPECT_EQ(qln_charset_code(c.name), c.code) << (c.name ? c.name : "(null)");
    }
}
