/*
 * Exercises files that keep the first part of their content in the buffer and put the rest in a
 * spill file on disk. A spill file is attached with a threshold before writing; once a growth
 * would reach that threshold, the buffer keeps its capacity and later bytes go to disk. Bytes
 * beyond the buffer can be read only while the spill file is open, so a closed file must be
 * reopened by name first. SpilledFile prepares one such layout, and its tests then reread,
 * overwrite, damage or drop it.
 */
#include <filesystem>

#include "memfile_test_support.h"

namespace {

struct spill_case {
    const char* what;
    int64_t threshold;
    size_t item_size;
    // Kept apart from the item size because the growth path depends on it: 100000 bytes in one
    // call leave 8192 in memory, in 100 calls 57344.
    size_t calls;  // one item per call
    int capacity;  // bytes kept in memory
};

void PrintTo(const spill_case& c, std::ostream* os)
{
    *os << c.what;
}

class Spill : public MemfileTest, public ::testing::WithParamInterface<spill_case> {};

TEST_P(Spill, KeepsTheBufferAndSpillsTheRestInOrder)
{
    const spill_case& c = GetParam();
    const size_t total = c.item_size * c.calls;
    auto data = pattern(total);
    std::string path = spill_path("part.tmp");

    MFILE* fp = mopen(nullptr, "part.xml", "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(mdisk(fp, path.c_str(), MDISK_ATTACH, c.threshold), 0) << mlast_message();
    for (size_t i = 0; i < c.calls; ++i)
        ASSERT_EQ(mwrite(data.data() + i * c.item_size, c.item_size, 1, fp), 1u) << mlast_message();
    EXPECT_EQ(fp->capacity, c.capacity);
    EXPECT_EQ(fp->in_memory, MFILE_SPILLED);
    // Closing comes before the size check, so that what was written has reached the disk. For
    // many_calls the spill file then holds 100000 - 57344 = 42656 bytes.
    ASSERT_EQ(mclose(fp), 0);
    EXPECT_EQ(std::filesystem::file_size(path), total - static_cast<size_t>(c.capacity));

    fp = mopen(nullptr, "part.xml", "rb");
    ASSERT_NE(fp, nullptr) << mlast_message();
    std::vector<unsigned char> got(total);
    ASSERT_EQ(mread(got.data(), 1, total, fp), total) << mlast_message();
    EXPECT_EQ(got, data);
    EXPECT_EQ(meof(fp), MFILE_NOTFOUND);
}

// The steps behind many_calls are 8192 + 16384 = 24576 and 24576 + 32768 = 57344; the next would
// be 57344 + 65536 = 122880, above 65536.
INSTANTIATE_TEST_SUITE_P(
    Memfile, Spill,
    ::testing::Values(
        // The growth to 122880 bytes would pass the threshold: the buffer stays as it was.
        spill_case{"one_large_item", 65536, 100000, 1, 8192},
        // Grows to 24576 and 57344 first; the growth after that would reach the threshold.
        spill_case{"many_calls", 65536, 1000, 100, 57344},
        // A threshold below the first buffer spills at the first growth.
        spill_case{"tiny_threshold", 100, 3000, 10, 8192}),
    [](const ::testing::TestParamInfo<spill_case>& p) { return std::string(p.param.what); });

// A spilled file written with one layout and read with a seek back across the buffer's end.
class SpilledFile : public MemfileTest {
protected:
    std::vector<unsigned char> data = pattern(100000);
    MFILE* fp = nullptr;

    void SetUp() override
    {
        // The base has to run first: it creates the folder that spill_path points into.
        MemfileTest::SetUp();
        fp = mopen(nullptr, "sheet1.xml", "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(mdisk(fp, spill_path("sheet1.tmp").c_str(), MDISK_ATTACH, 65536), 0);
        // One item of 100000 bytes leaves 8192 in the buffer and 91808 in the spill file.
        ASSERT_EQ(mwrite(data.data(), data.size(), 1, fp), 1u);
        ASSERT_EQ(fp->capacity, 8192);
    }
};

TEST_F(SpilledFile, RereadingAcrossTheBufferEndAfterASeekBack)
{
    ASSERT_EQ(mclose(fp), 0);
    ASSERT_EQ(mopen(nullptr, "sheet1.xml", "rb"), fp);
    std::vector<unsigned char> got(300);
    // At 8000, 192 bytes come from memory and 108 from disk; at 8150 it is 42 and 258. Going back
    // to 8000 fails if the read simply continues where the last one left the spill file. The read
    // at 0 needs memory only.
    for (int64_t at : {8000, 8150, 8000, 0}) {
        ASSERT_EQ(mseek(fp, at, MSEEK_SET), 0);
        ASSERT_EQ(mread(got.data(), 1, got.size(), fp), got.size()) << mlast_message();
        EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + at)) << "from " << at;
    }
}

TEST_F(SpilledFile, OverwritingAcrossTheBufferEndBeforeClosing)
{
    std::vector<unsigned char> patch(500, 'X');
    ASSERT_EQ(mseek(fp, 8000, MSEEK_SET), 0);
    // Puts 192 bytes into the buffer and 308 into the spill file, both over existing data, so the
    // size stays 100000.
    ASSERT_EQ(mwrite(patch.data(), 1, patch.size(), fp), patch.size()) << mlast_message();
    std::copy(patch.begin(), patch.end(), data.begin() + 8000);
    EXPECT_EQ(fp->size, 100000);
    EXPECT_EQ(read_all(fp, data.size()), data);  // read back before closing
    ASSERT_EQ(mclose(fp), 0);
    ASSERT_NE(mopen(nullptr, "sheet1.xml", "rb"), nullptr);
    EXPECT_EQ(read_all(fp, data.size()), data);
}

TEST_F(SpilledFile, MissingSpillFile)
{
    // Closed: the spill file is no longer open for the bytes beyond the buffer.
    ASSERT_EQ(mclose(fp), 0);
    std::vector<unsigned char> got(data.size());
    // Nothing is counted as read, although the first 8192 bytes are in memory. The last error
    // names the cause, while the file's state records the failed operation.
    EXPECT_EQ(mread(got.data(), 1, got.size(), fp), 0u);
    EXPECT_EQ(mlast_error(), MFILE_INVALID);
    EXPECT_STREQ(mlast_message(), "ERROR: mread() fp->disk_fp = 0x00");
    EXPECT_EQ(fp->state, MFILE_EREAD);

    ASSERT_EQ(mseek(fp, 8000, MSEEK_SET), 0);
    // Crosses the buffer's end at 8192. The bytes equal those already there, so the comparison at
    // the end holds even if the first 192 were stored.
    EXPECT_EQ(mwrite(data.data() + 8000, 1, 500, fp), 0u);
    EXPECT_EQ(mlast_error(), MFILE_INVALID);
    EXPECT_STREQ(mlast_message(), "ERROR: mwrite() fwrite() fp->disk_fp is NULL");
    EXPECT_EQ(fp->state, MFILE_EWRITE);

    // Deleted: reopening fails, and the file keeps what it has in memory.
    std::string path = spill_path("sheet1.tmp");
    ASSERT_EQ(mdisk(nullptr, path.c_str(), MDISK_DELETE, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(mopen(nullptr, "sheet1.xml", "rb"), nullptr);
    EXPECT_EQ(mlast_error(), MFILE_EOPEN);
    EXPECT_EQ(mlast_message(), "mopen() fopen() (" + path + ")");
    EXPECT_EQ(msize(nullptr, "sheet1.xml"), 100000);
    ASSERT_EQ(mseek(fp, 0, MSEEK_SET), 0);
    // Exactly the buffer's 8192 bytes, so the deleted spill file is not needed.
    ASSERT_EQ(mread(got.data(), 1, 8192, fp), 8192u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 8192, data.begin()));
}

TEST_F(SpilledFile, ShortSpillFileIsAReadError)
{
    ASSERT_EQ(mclose(fp), 0);
    std::filesystem::resize_file(spill_path("sheet1.tmp"), 1000);
    // Opening succeeds although the spill file is too short; the shortage shows only when the read
    // asks for 91808 bytes and finds 1000.
    ASSERT_NE(mopen(nullptr, "sheet1.xml", "rb"), nullptr);
    std::vector<unsigned char> got(data.size());
    EXPECT_EQ(mread(got.data(), 1, got.size(), fp), 0u);
    EXPECT_EQ(mlast_error(), MFILE_EREAD);
    EXPECT_STREQ(mlast_message(), "ERROR: mread() fread() length=91808");
    // The failed read also closes the spill file, so the handle has to be reopened before its disk
    // part can be read again.
    EXPECT_EQ(fp->disk_fp, nullptr);
}

TEST_F(SpilledFile, ASecondSpillFileIsRefused)
{
    // Its bytes beyond the buffer would be lost with the first spill file.
    EXPECT_EQ(mdisk(fp, spill_path("other.tmp").c_str(), MDISK_ATTACH, 0), MFILE_INVALID);
    EXPECT_FALSE(std::filesystem::exists(spill_path("other.tmp")));
    EXPECT_EQ(read_all(fp, data.size()), data);
}

TEST_F(SpilledFile, DroppingTheStoreDeletesSpillFiles)
{
    std::string path = spill_path("sheet1.tmp");
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file is still open for writing here. TearDown drops the default store a second time, so
    // dropping an emptied store has to work too.
    ASSERT_EQ(mdrop(nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(mnumfile(nullptr), 0);
    EXPECT_EQ(msize(nullptr, "sheet1.xml"), 0);
}

}  // namespace
