#include <gtest/gtest.h>

#include "core/records.h"

TEST(OptionSetup, DefaultsOfTheConsoleConverter)
{
    option opt;
    ASSERT_EQ(option_setup(&opt), RTN_OK);
    EXPECT_EQ(opt.run_mode, 41);
    EXPECT_EQ(opt.out_mode, 1);
    EXPECT_EQ(opt.out_charset, CS_SJIS);
    EXPECT_EQ(opt.delimiter, ',');
    EXPECT_STREQ(opt.record_end, "\r\n");
    EXPECT_STREQ(opt.lob_file_extension, "lob");
    EXPECT_STREQ(opt.date_format_text, "%04d/%02d/%02d %d:%02d:%02d");
    EXPECT_EQ(opt.is_header, 0);
    EXPECT_EQ(opt.is_type_row, -1);
    EXPECT_EQ(opt.raw_length, 256);
    EXPECT_EQ(opt.max_rows, -1);
    EXPECT_EQ(opt.is_debug, 0);
    ASSERT_NE(opt.selected_tables, nullptr);
    EXPECT_EQ(opt.selected_tables[MAX_SELECTIONS - 1].name[0], '\0');
    option_teardown(&opt);
    EXPECT_EQ(opt.selected_tables, nullptr);
}

TEST(CatalogueSetup, AllocatesEveryColumnArray)
{
    auto* cat = new catalogue;
    ASSERT_EQ(catalogue_setup(cat), RTN_OK);
    for (const auto& e : cat->entries) ASSERT_NE(e.columns, nullptr);
    cat->entries[999].columns[999].type = COL_NUMBER;  // the last slot is usable
    catalogue_teardown(cat);
    EXPECT_EQ(cat->entries[0].columns, nullptr);
    delete cat;
}
