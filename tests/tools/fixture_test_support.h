// Helpers shared by the tests that write synthetic dumps.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/codes.h"
#include "tools/fixture/fixture_file.h"

// The dump a description describes, as a byte string; a failure fails the test.
inline std::string build_dump(const std::string& description)
{
    byte_string out;
    std::string error;
    EXPECT_EQ(fixture_build_text(description, &out, &error), RTN_OK) << error;
    return std::string(out.begin(), out.end());
}

// Lower-case hexadecimal digits of the bytes, for readable comparisons.
inline std::string hex_of(const std::string& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}
