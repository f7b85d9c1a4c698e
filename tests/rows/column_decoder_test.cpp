// CHAR and NCHAR values through the column decoder: cut at their terminator and at the
// declared number of characters, whole characters kept, in every layout of set.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/records.h"
#include "rows/column_decoder.h"
#include "values/value.h"

namespace {

TEST(ColumnDecoder, FixedTextIsCutToItsDeclaredCharacters)
{
    const struct {
        int charset;
        int declared;
        std::string stored;
        std::string kept;
    } cases[] = {
        {CS_UTF8, 3, "ab", "ab"},
        {CS_UTF8, 3, "abc", "abc"},
        {CS_UTF8, 2, "abcd", "ab"},
        {CS_UTF8, 2, "\xc3\xa9\xe6\x97\xa5x", "\xc3\xa9\xe6\x97\xa5"},  // two characters in five bytes
        {CS_UTF8, 6, "\xc3\xa9\xe6\x97", "\xc3\xa9\xe6\x97"},            // a cut character at the end stays
        {CS_UTF8, 5, std::string("ab\0cd", 5), "ab"},                     // the terminator ends the text
        {CS_SJIS, 1, "\x82\xa0\x82\xa2", "\x82\xa0"},
        {CS_EUC, 2, "\xa4\xa2z\xa4\xa4", "\xa4\xa2z"},
        {CS_UTF16, 2, std::string("\x30\x42\x00\x41\x30\x44", 6), std::string("\x30\x42\x00\x41", 4)},
        {CS_UTF16, 4, std::string("\x30\x42\x00\x00\x30\x44", 6), std::string("\x30\x42", 2)},
        {CS_UTF8, 300, std::string(280, 'w'), std::string(280, 'w')},    // longer than a fresh value holds
        {CS_UTF8, 260, std::string(280, 'w'), std::string(260, 'w')},
    };
    option opt{};
    dump dp{};
    auto tbl = std::make_unique<table>();
    record rec{};
    ASSERT_EQ(values_reserve(&rec, 4), RTN_OK);
    tbl->columns.resize(1);
    for (const auto& c : cases) {
        for (int type : {COL_CHAR, COL_NCHAR}) {
            tbl->column_ct = 1;
            tbl->columns[0].type = type;
            tbl->columns[0].charset_id = c.charset;
            tbl->columns[0].length = c.declared;
            rec.column_ct = 0;
            int consumed = 0;
            const auto* bytes = reinterpret_cast<const unsigned char*>(c.stored.data());
            ASSERT_EQ(e2c_parse_export_column(&opt, &dp, tbl.get(), 0, bytes, 0, static_cast<int>(c.stored.size()),
                                              &rec, &consumed),
                      RTN_OK);
            EXPECT_EQ(consumed, -1);
            ASSERT_EQ(rec.column_ct, 1);
            const value& v = rec.values[0];
            EXPECT_EQ(v.type, VAL_STRING);
            ASSERT_EQ(v.length, static_cast<int32_t>(c.kept.size())) << c.stored;
            EXPECT_EQ(std::string(v.text, static_cast<size_t>(v.length)), c.kept);
            EXPECT_EQ(v.text[v.length], '\0');
        }
    }
    values_free(&rec);
}

}  // namespace
