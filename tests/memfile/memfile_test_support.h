// Fixtures shared by the memory-file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "memfile/memfile.h"

// Bytes whose value depends on their offset, so misplaced bytes show.
inline std::vector<unsigned char> pattern(size_t n, unsigned seed = 7)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + i / 251 + seed) & 0xFF);
    return bytes;
}

// Opens `name` of the default store for writing and writes `data` into it.
inline MFILE* file_with(const char* name, const std::vector<unsigned char>& data)
{
    MFILE* fp = mopen(nullptr, name, "wb");
    EXPECT_NE(fp, nullptr) << mlast_message();
    if (fp) {
        EXPECT_EQ(mwrite(data.data(), 1, data.size(), fp), data.size()) << mlast_message();
    }
    return fp;
}

// Reads the whole file from position 0.
inline std::vector<unsigned char> read_all(MFILE* fp, size_t n)
{
    std::vector<unsigned char> got(n + 16);
    EXPECT_EQ(mseek(fp, 0, MSEEK_SET), 0);
    size_t read = mread(got.data(), 1, got.size(), fp);
    got.resize(read);
    return got;
}

// A private folder for spill files; the default store is dropped after every test.
class MemfileTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        const char* temp = std::getenv("TEMP");
        std::string root = temp && *temp ? temp : "/tmp";
        std::string templ = root + "/memfile_test_XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
    }

    void TearDown() override
    {
        mdrop(nullptr);
        std::filesystem::remove_all(dir);
    }

    std::string spill_path(const char* name) const { return (dir / name).string(); }
};
