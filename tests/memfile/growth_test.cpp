/*
 * Checks how a memory file's buffer grows when writes outrun it. The parameterised cases open a
 * fresh file, make their writes in order, compare capacity and growth step with worked figures,
 * then read the content back. A separate test drives one file past the capacity where doubling
 * gives way to a constant step. Neither attaches a spill file, so the bytes stay in memory.
 */
#include <cstring>

#include "memfile_test_support.h"

namespace {

struct write_call {
    size_t item_size;
    size_t item_count;
};

struct growth_case {
    // Becomes part of the gtest name, so it has to be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::vector<write_call> calls;
    int capacity;
    int growth_step;
};

void PrintTo(const growth_case& c, std::ostream* os)
{
    *os << c.what;
}

class Growth : public MemfileTest, public ::testing::WithParamInterface<growth_case> {};

TEST_P(Growth, CapacityAndStepAfterWrites)
{
    const growth_case& c = GetParam();
    MFILE* fp = mopen(nullptr, "grow.bin", "wb");
    ASSERT_NE(fp, nullptr);
    size_t total = 0;
    for (const write_call& w : c.calls) total += w.item_size * w.item_count;
    auto data = pattern(total);
    size_t at = 0;
    for (const write_call& w : c.calls) {
        ASSERT_EQ(mwrite(data.data() + at, w.item_size, w.item_count, fp), w.item_count) << mlast_message();
        at += w.item_size * w.item_count;
    }
    EXPECT_EQ(fp->capacity, c.capacity);
    EXPECT_EQ(fp->growth_step, c.growth_step);
    EXPECT_EQ(fp->in_memory, MFILE_ALL_IN_MEMORY);
    EXPECT_EQ(fp->size, static_cast<int64_t>(total));
    EXPECT_EQ(read_all(fp, total), data);
}

// A growth adds only the last step reached: 10000 bytes double 8192 to 16384 and then 32768, and
// 8192 + 32768 = 40960. The 40000 bytes after that give 40960 + 131072 = 172032.
INSTANTIATE_TEST_SUITE_P(
    Memfile, Growth,
    ::testing::Values(
        growth_case{"one_byte_short_of_the_buffer_stays", {{8191, 1}}, 8192, 8192},
        growth_case{"the_last_byte_of_the_buffer_is_never_used", {{8192, 1}}, 40960, 32768},
        growth_case{"ten_thousand_bytes_grow_by_two_doubled_steps", {{10000, 1}}, 40960, 32768},
        growth_case{"the_next_growth_doubles_the_step_again", {{10000, 1}, {40000, 1}}, 172032, 131072},
        // Within one call the added amount is measured from the call's start position.
        growth_case{"small_items_of_one_call", {{100, 100}}, 24576, 16384},
        growth_case{"no_threshold_without_a_spill_file", {{100000, 1}}, 122880, 114688}),
    [](const ::testing::TestParamInfo<growth_case>& p) { return std::string(p.param.what); });

TEST_F(MemfileTest, LargeBuffersGrowByTenMebibytes)
{
    // Writing one byte at the end of the buffer doubles the step each time until the
    // buffer reaches 100 MiB; from then on it grows by 10 MiB.
    MFILE* fp = mopen(nullptr, "big.bin", "wb");
    ASSERT_NE(fp, nullptr);
    const unsigned char one = 0x5A;
    while (fp->capacity < MFILE_BIG_CAPACITY) {
        // Seeking to the capacity itself is allowed; a byte written there does not fit and forces
        // a growth.
        ASSERT_EQ(mseek(fp, fp->capacity, MSEEK_SET), 0);
        ASSERT_EQ(mwrite(&one, 1, 1, fp), 1u) << mlast_message();
    }
    // Thirteen growths starting with 16384 add 16384 * (2^13 - 1) to the first 8192. Twelve would
    // reach 67100672, still below 100 MiB.
    EXPECT_EQ(fp->capacity, 8192 + 16384 * 8191);
    int before = fp->capacity;
    ASSERT_EQ(mseek(fp, fp->capacity, MSEEK_SET), 0);
    ASSERT_EQ(mwrite(&one, 1, 1, fp), 1u);
    EXPECT_EQ(fp->capacity, before + MFILE_BIG_STEP);
    EXPECT_EQ(fp->growth_step, MFILE_BIG_STEP);
    unsigned char back = 0;
    ASSERT_EQ(mseek(fp, before, MSEEK_SET), 0);
    ASSERT_EQ(mread(&back, 1, 1, fp), 1u);
    EXPECT_EQ(back, one);
}

}  // namespace
