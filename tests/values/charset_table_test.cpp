/*
 * Checks the character-set table against its own lookups by id, name and code, and against the C
 * library's converters. The first test walks each entry and expects the lookups to lead back to
 * it; the second feeds values that must find nothing.
 */
#include <gtest/gtest.h>

#include "core/codes.h"
#include "values/charset_iconv.h"
#include "values/charset_table.h"

TEST(CharsetTable, EverySetIsFoundByIdNameAndCodeAndTheCLibraryHasIt)
{
    for (const oracle_charset& cs : qln_charset_table()) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(qln_charset_by_id(cs.id), &cs);
        EXPECT_EQ(qln_charset_by_name(cs.name), &cs);
        if (cs.code >= CS_ORACLE) {
            EXPECT_EQ(cs.code, CS_ORACLE + cs.id);
            EXPECT_EQ(qln_charset_by_code(cs.code), &cs);
            EXPECT_GE(cs.layout, charset_layout::single_byte);
        } else {
            // Several sets may share one of these codes, as JA16SJIS and JA16SJISTILDE share
            // CS_SJIS, so the lookup may return another entry and just the code is compared.
            EXPECT_TRUE(cs.code >= CS_SJIS && cs.code <= CS_UTF16);
            EXPECT_EQ(qln_charset_by_code(cs.code)->code, cs.code);
            // The order of the charset_layout enumerators matters: those before single_byte belong
            // to these shared codes.
            EXPECT_LT(cs.layout, charset_layout::single_byte);
        }
        EXPECT_EQ(cs.max_char_bytes > 1, cs.layout != charset_layout::single_byte);
        EXPECT_NE(iconv_converter("UTF-8", cs.iconv_name), nullptr) << cs.iconv_name;
    }
}

TEST(CharsetTable, UnknownIdsNamesAndCodesFindNothing)
{
    for (int id : {0, -1, 3, 2001, 4096, 99999}) EXPECT_EQ(qln_charset_by_id(id), nullptr) << id;
    for (const char* name : {"we8mswin1252", "WE8MSWIN1252 ", "", "CP1252", "EUC"}) {
        EXPECT_EQ(qln_charset_by_name(name), nullptr) << name;
    }
    // CS_ORACLE + 832 is no code: JA16SJIS is CS_SJIS.
    const int codes[] = {CS_UNKNOWN, CS_JIS, CS_OTHER, 5, CS_ORACLE, CS_ORACLE + 832, CS_ORACLE + 3, CS_ORACLE + 99999};
    for (int code : codes) {
        EXPECT_EQ(qln_charset_by_code(code), nullptr) << code;
    }
}
