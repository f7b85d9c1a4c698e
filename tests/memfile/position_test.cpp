/*
 * Pins down where a memory file's position may go and how it relates to size and end of file.
 * Seeking is bounded by the buffer's capacity, not by the size, so a write can start after the
 * data and leave a gap. The size moves only when a write ends beyond it. The last test shows the
 * consequence for a spilled file, whose position can lie past what mseek and mtell accept.
 */
#include <cstdint>

#include "memfile_test_support.h"

namespace {

// A refused seek must leave the position at 50, where the test puts it first, so the failing cases
// expect 50.
struct seek_case {
    int origin;
    int64_t offset;
    int rc;
    int64_t position;  // after the call
};

void PrintTo(const seek_case& c, std::ostream* os)
{
    *os << "origin " << c.origin << " offset " << c.offset;
}

std::string seek_case_name(const ::testing::TestParamInfo<seek_case>& info)
{
    // Indexed by the origin value itself: this relies on set, cur and end being 0, 1 and 2, with 3
    // as the invalid origin of the last case.
    static const char* const origins[] = {"set", "cur", "end", "bad_origin"};
    std::string offset = std::to_string(info.param.offset);
    // gtest names may not contain a hyphen, so -51 becomes minus51.
    if (offset[0] == '-') offset.replace(0, 1, "minus");
    return std::string(origins[info.param.origin]) + "_" + offset;
}

// A file of 100 bytes in a buffer of 8192, positioned at 50.
class Seek : public MemfileTest, public ::testing::WithParamInterface<seek_case> {};

TEST_P(Seek, StaysWithinTheBuffer)
{
    const seek_case& c = GetParam();
    MFILE* fp = file_with("seek.bin", pattern(100));
    ASSERT_NE(fp, nullptr);
    // file_with leaves the position at 100, the end of the data. Moving to 50 makes seeks from the
    // current position differ from seeks from the end.
    ASSERT_EQ(mseek(fp, 50, MSEEK_SET), 0);
    EXPECT_EQ(mseek(fp, c.offset, c.origin), c.rc);
    // The last error is 0 after a successful seek, so it can be compared in both outcomes.
    EXPECT_EQ(mlast_error(), c.rc);
    EXPECT_EQ(fp->position, c.position);
    EXPECT_EQ(mtell(fp), c.position);
}

// The limit is the capacity: from the end, 100 + 8092 = 8192 is accepted and 8093 is one too far.
// The INT64_MAX case would overflow if it were simply added to 50.
INSTANTIATE_TEST_SUITE_P(Memfile, Seek,
                         ::testing::Values(seek_case{MSEEK_SET, 0, 0, 0},
                                           seek_case{MSEEK_SET, -1, MFILE_NOTFOUND, 50},
                                           seek_case{MSEEK_SET, 8192, 0, 8192},
                                           seek_case{MSEEK_SET, 8193, MFILE_NOTFOUND, 50},
                                           seek_case{MSEEK_CUR, -50, 0, 0},
                                           seek_case{MSEEK_CUR, -51, MFILE_NOTFOUND, 50},
                                           seek_case{MSEEK_CUR, INT64_MAX, MFILE_NOTFOUND, 50},
                                           seek_case{MSEEK_END, 0, 0, 100},
                                           seek_case{MSEEK_END, 8092, 0, 8192},
                                           seek_case{MSEEK_END, 8093, MFILE_NOTFOUND, 50},
                                           seek_case{MSEEK_END, INT64_MIN, MFILE_NOTFOUND, 50},
                                           seek_case{3, 0, MFILE_INVALID, 50}),
                         seek_case_name);

struct overwrite_case {
    const char* what;
    int64_t at;
    size_t length;
    int64_t size;  // after the write
};

void PrintTo(const overwrite_case& c, std::ostream* os)
{
    *os << c.what;
}

class Overwrite : public MemfileTest, public ::testing::WithParamInterface<overwrite_case> {};

// The size becomes the larger of the old size and the end of the write: 10 + 5 leaves 100, while
// 90 + 20 gives 110. The write at 8192 starts where the buffer ends, so it has to grow first.
TEST_P(Overwrite, SizeIsTheEndOfTheData)
{
    const overwrite_case& c = GetParam();
    auto expected = pattern(100);
    MFILE* fp = file_with("over.bin", expected);
    ASSERT_NE(fp, nullptr);
    std::vector<unsigned char> patch(c.length, 'X');
    ASSERT_EQ(mseek(fp, c.at, MSEEK_SET), 0);
    ASSERT_EQ(mwrite(patch.data(), 1, patch.size(), fp), patch.size());
    EXPECT_EQ(fp->size, c.size);
    EXPECT_EQ(mtell(fp), c.at + static_cast<int64_t>(c.length));
    // Resizing comes before the copy, because the patch may start beyond the original 100 bytes.
    expected.resize(static_cast<size_t>(c.size), 0);  // a gap reads as zeros
    std::copy(patch.begin(), patch.end(), expected.begin() + c.at);
    EXPECT_EQ(read_all(fp, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Memfile, Overwrite,
                         ::testing::Values(overwrite_case{"inside", 10, 5, 100},
                                           overwrite_case{"across_the_end", 90, 20, 110},
                                           overwrite_case{"after_a_gap", 200, 5, 205},
                                           overwrite_case{"from_the_buffer_end", 8192, 10, 8202}),
                         [](const ::testing::TestParamInfo<overwrite_case>& p) { return std::string(p.param.what); });

TEST_F(MemfileTest, EndOfFile)
{
    MFILE* fp = mopen(nullptr, "empty.bin", "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(mclose(fp), 0);
    ASSERT_EQ(mopen(nullptr, "empty.bin", "rb"), fp);
    // Unlike feof, this reports the end without a read having failed first: position 0 is already
    // the end of an empty file.
    EXPECT_EQ(meof(fp), MFILE_NOTFOUND);
    unsigned char byte = 0;
    EXPECT_EQ(mread(&byte, 1, 1, fp), 0u);

    // Reopening a name gives back the same handle, which is why fp is used on below.
    ASSERT_NE(mopen(nullptr, "empty.bin", "wb"), nullptr);
    ASSERT_EQ(mwrite("0123456789", 1, 10, fp), 10u);
    ASSERT_EQ(mseek(fp, 0, MSEEK_SET), 0);
    EXPECT_EQ(meof(fp), 0);
    // Zero-filled, so the six bytes read below are followed by a terminator.
    char text[8] = {};
    EXPECT_EQ(mread(text, 2, 3, fp), 6u);  // bytes, not items
    EXPECT_STREQ(text, "012345");
    EXPECT_EQ(mread(text, 4, 4, fp), 4u);  // cut at the end
    EXPECT_EQ(meof(fp), MFILE_NOTFOUND);
}

TEST_F(MemfileTest, TellFailsBeyondTheBuffer)
{
    MFILE* fp = mopen(nullptr, "long.bin", "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(mdisk(fp, spill_path("long.tmp").c_str(), MDISK_ATTACH, 16384), 0);
    auto data = pattern(20000);
    ASSERT_EQ(mwrite(data.data(), 1, data.size(), fp), data.size());
    ASSERT_EQ(fp->capacity, 8192);
    // The position of 20000 lies beyond the 8192 bytes in memory, so mtell gives an error code
    // instead of a position. Even a seek by 0 is refused, because its target is the same 20000.
    EXPECT_EQ(mtell(fp), MFILE_INVALID);
    EXPECT_EQ(mseek(fp, 0, MSEEK_CUR), MFILE_NOTFOUND);
    EXPECT_EQ(fp->position, 20000);
}

}  // namespace
