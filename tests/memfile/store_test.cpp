/*
 * Covers the stores that hold memory files by name: one made with mfile_create, or the default
 * store, meant by a null pointer. Where both should behave alike, a test runs the same steps over
 * each. Other tests cover the limits of fixed, growable and default stores, and what dropping a
 * store removes. Handles belong to their store, and opening a held name for writing empties that
 * file instead of adding another.
 */
#include <algorithm>

#include "memfile_test_support.h"

namespace {

// Frees a store made by a test on every way out.
struct store_guard {
    MFPTR* store = nullptr;
    ~store_guard()
    {
        // The check matters: mdrop(nullptr) would drop the default store instead of doing nothing.
        if (store) mdrop(store);
    }
};

TEST_F(MemfileTest, ReopeningANameForWritingEmptiesTheSameFile)
{
    store_guard g;
    ASSERT_EQ(mfile_create(&g.store, 5), 0);
    // The cast gives both elements one type, without which the braced list could not be deduced.
    for (MFPTR* store : {g.store, static_cast<MFPTR*>(nullptr)}) {
        MFILE* first = mopen(store, "xl/workbook.xml", "wb");
        ASSERT_NE(first, nullptr);
        // Large enough to make the buffer grow, so the check for the first capacity below shows
        // that reopening resets it.
        auto data = pattern(20000);
        ASSERT_EQ(mwrite(data.data(), 1, data.size(), first), data.size());
        MFILE* second = mopen(store, "xl/workbook.xml", "wb");
        EXPECT_EQ(second, first);
        EXPECT_EQ(second->size, 0);
        EXPECT_EQ(second->capacity, MFILE_FIRST_CAPACITY);
        EXPECT_EQ(msize(store, "xl/workbook.xml"), 0);
        EXPECT_EQ(mnumfile(store), 1);
    }
}

TEST_F(MemfileTest, ReadingFindsWhatWasWrittenByName)
{
    store_guard g;
    ASSERT_EQ(mfile_create(&g.store, -1), 0);
    for (MFPTR* store : {g.store, static_cast<MFPTR*>(nullptr)}) {
        for (const char* name : {"a.xml", "b.xml", "c.xml"}) {
            MFILE* fp = mopen(store, name, "wb");
            ASSERT_NE(fp, nullptr);
            ASSERT_EQ(mwrite(name, 1, 1, fp), 1u);  // the first letter
            ASSERT_EQ(mclose(fp), 0);
        }
        // Both modes start reading at position 0: with "ab" the first letter is found as well.
        for (const char* mode : {"rb", "ab"}) {
            MFILE* fp = mopen(store, "b.xml", mode);
            ASSERT_NE(fp, nullptr);
            char ch = 0;
            EXPECT_EQ(mread(&ch, 1, 1, fp), 1u);
            EXPECT_EQ(ch, 'b');
        }
        // A failed open for reading must not add the name; the count of 3 below would show it. A
        // size of 0 alone cannot tell a missing file from an empty one.
        EXPECT_EQ(mopen(store, "d.xml", "rb"), nullptr);
        EXPECT_EQ(mlast_error(), MFILE_NOTFOUND);
        EXPECT_EQ(msize(store, "c.xml"), 1);
        EXPECT_EQ(msize(store, "d.xml"), 0);
        std::vector<std::string> names;
        int count = 0;
        ASSERT_EQ(mflist(store, &names, &count), 0);
        EXPECT_EQ(names, (std::vector<std::string>{"a.xml", "b.xml", "c.xml"}));
        EXPECT_EQ(count, 3);
        EXPECT_EQ(mnumfile(store), 3);
    }
}

TEST_F(MemfileTest, FixedStoreRefusesAFileBeyondItsMaximum)
{
    store_guard g;
    // A positive count makes a store of fixed size, and -1 makes one that grows, starting with
    // room for 1000 files.
    ASSERT_EQ(mfile_create(&g.store, 2), 0);
    EXPECT_EQ(g.store->fixed, -1);
    ASSERT_NE(mopen(g.store, "one", "wb"), nullptr);
    ASSERT_NE(mopen(g.store, "two", "wb"), nullptr);
    EXPECT_EQ(mopen(g.store, "three", "wb"), nullptr);
    EXPECT_EQ(mlast_error(), MFILE_OVERFLOW);
    EXPECT_STREQ(mlast_message(), "mopen() fmptr->mfile_ct >= mfptr->max_mfile (2)");
    EXPECT_NE(mopen(g.store, "two", "wb"), nullptr);  // a name it holds can still be rewritten
    // A successful open clears the overflow left by the refused one.
    EXPECT_EQ(mlast_error(), 0);
}

TEST_F(MemfileTest, GrowableStoreKeepsItsFilesWhenItGrows)
{
    store_guard g;
    ASSERT_EQ(mfile_create(&g.store, -1), 0);
    EXPECT_EQ(g.store->fixed, 0);
    EXPECT_EQ(g.store->max_mfile, 1000);
    MFILE* first = mopen(g.store, "file0", "wb");
    ASSERT_NE(first, nullptr);
    // With file0 this makes 1001 files, one more than the first 1000 places, so the store has to
    // grow once, to 2000. The handle in first was given out before that and must stay valid.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_NE(mopen(g.store, ("file" + std::to_string(i)).c_str(), "wb"), nullptr) << i;
    EXPECT_EQ(g.store->max_mfile, 2000);
    EXPECT_EQ(mnumfile(g.store), 1001);
    // A handle taken before the growth still works.
    ASSERT_EQ(mwrite("kept", 1, 4, first), 4u) << mlast_message();
    EXPECT_EQ(msize(g.store, "file0"), 4);
}

TEST_F(MemfileTest, DefaultStoreHoldsAtMostTenThousandFiles)
{
    for (int i = 0; i < MFILE_MAX_OPEN_FILES; ++i)
        ASSERT_NE(mopen(nullptr, ("f" + std::to_string(i)).c_str(), "wb"), nullptr) << i;
    EXPECT_EQ(mopen(nullptr, "one too many", "wb"), nullptr);
    EXPECT_EQ(mlast_error(), MFILE_OVERFLOW);
    EXPECT_STREQ(mlast_message(), "mopen() Mfile_ct >= MFILE_MAX_OPEN_FILES (10000)");
    // Dropping the default store frees its places, so the name refused above can now be opened.
    ASSERT_EQ(mdrop(nullptr), 0);
    EXPECT_NE(mopen(nullptr, "one too many", "wb"), nullptr);
}

TEST_F(MemfileTest, DroppingAStoreDeletesItsSpillFilesOnly)
{
    MFPTR* store = nullptr;
    ASSERT_EQ(mfile_create(&store, 3), 0);
    // Both stores hold a file called "part", so a drop that went by name alone would hit the wrong
    // one.
    MFILE* in_store = mopen(store, "part", "wb");
    MFILE* in_default = mopen(nullptr, "part", "wb");
    ASSERT_EQ(mdisk(in_store, spill_path("store.tmp").c_str(), MDISK_ATTACH, 9000), 0);
    ASSERT_EQ(mdisk(in_default, spill_path("default.tmp").c_str(), MDISK_ATTACH, 9000), 0);
    auto data = pattern(30000);
    // With a threshold of 9000 the first growth, to 24576, is already refused: 8192 bytes stay in
    // memory and 21808 go to each spill file.
    ASSERT_EQ(mwrite(data.data(), 1, data.size(), in_store), data.size());
    ASSERT_EQ(mwrite(data.data(), 1, data.size(), in_default), data.size());
    ASSERT_EQ(mdrop(store), 0);
    EXPECT_FALSE(std::filesystem::exists(spill_path("store.tmp")));
    EXPECT_TRUE(std::filesystem::exists(spill_path("default.tmp")));
    EXPECT_EQ(read_all(in_default, data.size()), data);
}

}  // namespace
