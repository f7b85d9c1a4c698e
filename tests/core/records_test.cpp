#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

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
    EXPECT_EQ(opt.selected_tables[0].name[0], '\0');
    ASSERT_NE(opt.selected_partitions, nullptr);
    EXPECT_EQ(opt.selected_partitions[0].name[0], '\0');
    option_teardown(&opt);
    EXPECT_EQ(opt.selected_tables, nullptr);
}

// The partition list is sized to what is selected: growing keeps the entries chosen
// before and clears the new ones; a count outside the limit leaves it as it was.
TEST(OptionSetup, PartitionSelectionGrowsToWhatIsSelected)
{
    option opt;
    ASSERT_EQ(option_setup(&opt), RTN_OK);
    ASSERT_EQ(option_select_partitions(&opt, 2), RTN_OK);
    std::snprintf(opt.selected_partitions[1].name, sizeof opt.selected_partitions[1].name, "+P2");
    opt.selected_partitions[1].number = 2;
    ASSERT_EQ(option_select_partitions(&opt, MAX_SELECTIONS), RTN_OK);
    EXPECT_EQ(opt.selected_partition_ct, MAX_SELECTIONS);
    EXPECT_STREQ(opt.selected_partitions[1].name, "+P2");
    EXPECT_EQ(opt.selected_partitions[MAX_SELECTIONS - 1].name[0], '\0');
    EXPECT_EQ(opt.selected_partitions[MAX_SELECTIONS - 1].number, 0);
    EXPECT_EQ(option_select_partitions(&opt, MAX_SELECTIONS + 1), RTN_INVALID);
    EXPECT_EQ(option_select_partitions(&opt, -1), RTN_INVALID);
    EXPECT_EQ(opt.selected_partition_ct, MAX_SELECTIONS);
    // Down to none, the first entry stays readable and comes back cleared.
    ASSERT_EQ(option_select_partitions(&opt, 0), RTN_OK);
    EXPECT_EQ(opt.selected_partition_ct, 0);
    ASSERT_EQ(option_select_partitions(&opt, 1), RTN_OK);
    EXPECT_EQ(opt.selected_partitions[0].name[0], '\0');
    option_teardown(&opt);
}

// Entries hold column arrays sized to their tables, filled when a reader lists them.
TEST(CatalogueSetup, ColumnArraysAreSizedToTheirTables)
{
    auto* cat = new catalogue;
    ASSERT_EQ(catalogue_setup(cat), RTN_OK);
    // Entries come as they are added, past any fixed count, each without columns.
    for (int i = 0; i < 2500; ++i) {
        catalogue_entry* e = catalogue_add_entry(cat);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->columns, nullptr);
        e->rows = static_cast<uint64_t>(i);
    }
    ASSERT_EQ(cat->entry_ct, 2500);
    EXPECT_EQ(cat->entries[1999].rows, 1999u);  // moved whole when the array grew
    std::vector<column> cols(MAX_COLUMNS);
    cols[0].type = COL_NUMBER;
    cols[MAX_COLUMNS - 1].type = COL_DATE;
    catalogue_entry& last = cat->entries[cat->entry_ct - 1];
    ASSERT_EQ(catalogue_set_columns(&last, cols.data(), 2), RTN_OK);
    EXPECT_EQ(last.column_ct, 2);
    EXPECT_EQ(last.columns[0].type, COL_NUMBER);
    ASSERT_EQ(catalogue_set_columns(&last, cols.data(), MAX_COLUMNS), RTN_OK);  // grows to the widest table
    EXPECT_EQ(last.columns[MAX_COLUMNS - 1].type, COL_DATE);
    EXPECT_EQ(catalogue_set_columns(&last, cols.data(), MAX_COLUMNS + 1), RTN_INVALID);
    EXPECT_EQ(catalogue_set_columns(&last, cols.data(), -1), RTN_INVALID);
    EXPECT_EQ(last.column_ct, MAX_COLUMNS);  // a refused count leaves the entry as it was
    // A later run reuses the entry's column array and starts it cleared.
    cat->entry_ct = 2499;
    catalogue_entry* again = catalogue_add_entry(cat);
    EXPECT_EQ(again, &last);
    EXPECT_EQ(again->column_ct, 0);
    EXPECT_NE(again->columns, nullptr);
    catalogue_teardown(cat);
    EXPECT_EQ(cat->entries, nullptr);
    EXPECT_EQ(cat->entry_capacity, 0);
    delete cat;
}

// A reader reuses one table record for every table it meets: each starts from nothing of
// the one before, and the columns stop at the limit.
TEST(TableRecord, EachTableStartsCleanAndColumnsStopAtTheLimit)
{
    auto tbl = std::make_unique<table>();
    for (int i = 0; i < MAX_COLUMNS; ++i) {
        column* c = table_next_column(tbl.get());
        ASSERT_NE(c, nullptr) << i;
        c->type = COL_NUMBER;
        c->name[0] = 'C';
        ++tbl->column_ct;
    }
    EXPECT_EQ(table_next_column(tbl.get()), nullptr);
    std::snprintf(tbl->name, sizeof tbl->name, "WIDE");
    tbl->data_order.assign(MAX_COLUMNS, 7);
    tbl->data_order_ct = 3;
    tbl->is_partitioned = true;

    table_clear(tbl.get());
    EXPECT_EQ(tbl->column_ct, 0);
    EXPECT_EQ(tbl->data_order_ct, 0);
    EXPECT_TRUE(tbl->data_order.empty());
    EXPECT_EQ(tbl->name[0], '\0');
    EXPECT_FALSE(tbl->is_partitioned);
    // A slot the wide table used comes back cleared.
    column* first = table_next_column(tbl.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 0);
    EXPECT_EQ(first->name[0], '\0');
    // A slot left over behind column_ct (a dropped column's) is cleared as well.
    first->type = COL_DATE;
    column* again = table_next_column(tbl.get());
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->type, 0);
    // Copies are whole: the pipeline hands its workers a snapshot of the table.
    ++tbl->column_ct;
    again->type = COL_CLOB;
    table copy = *tbl;
    again->type = COL_BLOB;
    EXPECT_EQ(copy.columns[0].type, COL_CLOB);
}
