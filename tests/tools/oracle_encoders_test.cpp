// The encoders against byte forms Oracle itself writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/codes.h"
#include "tools/fixture/oracle_encoders.h"

namespace {

// Takes int so that computed bytes such as 0x65 - 12 can be listed without a narrowing error. The
// cast then keeps the low eight bits.
byte_string bytes(std::initializer_list<int> list)
{
    byte_string b;
    for (int v : list) {
        b.push_back(static_cast<uint8_t>(v));
    }
    return b;
}

struct number_case {
    const char* text;
    byte_string stored;
};

TEST(OracleNumber, EncodesLikeOracle)
{
    // A number is stored in base 100, as an exponent byte and its digit pairs. For 123 the pairs 1
    // and 23 are stored plus one, 02 and 18, after C2, which is C1 raised by one for the second
    // pair. For -123 the exponent byte is inverted, FF - C2 = 3D, the pairs become 101 - 1 = 64
    // and 101 - 23 = 4E, and 66 ends the value. Zero is the single byte 80, whatever its sign.
    const number_case cases[] = {
        {"0", bytes({0x80})},
        {"-0.000", bytes({0x80})},
        {"1", bytes({0xC1, 0x02})},
        {"100", bytes({0xC2, 0x02})},
        {"123", bytes({0xC2, 0x02, 0x18})},
        {"-123", bytes({0x3D, 0x64, 0x4E, 0x66})},
        {"7369", bytes({0xC2, 0x4A, 0x46})},  // EMPNO of a real dump
        {"20", bytes({0xC1, 0x15})},
        {"0.5", bytes({0xC0, 0x33})},
        {"0.05", bytes({0xC0, 0x06})},
        {"0.005", bytes({0xBF, 0x33})},
        {"-1", bytes({0x3E, 0x64, 0x66})},
        {"1234.5", bytes({0xC2, 0x0D, 0x23, 0x33})},
        {"+12.34", bytes({0xC1, 0x0D, 0x23})},
        {"1e6", bytes({0xC4, 0x02})},
        {"-2.5E-3", bytes({0x40, 0x4C, 0x66})},
        // 20 mantissa bytes: no terminator even when negative.
        {"-1234567890123456789012345678901234567890",
         bytes({0x2B,      0x65 - 12, 0x65 - 34, 0x65 - 56, 0x65 - 78, 0x65 - 90, 0x65 - 12,
                0x65 - 34, 0x65 - 56, 0x65 - 78, 0x65 - 90, 0x65 - 12, 0x65 - 34, 0x65 - 56,
                0x65 - 78, 0x65 - 90, 0x65 - 12, 0x65 - 34, 0x65 - 56, 0x65 - 78, 0x65 - 90})},
    };
    for (const number_case& c : cases) {
        byte_string out;
        ASSERT_EQ(encode_number(c.text, &out), RTN_OK) << c.text;
        EXPECT_EQ(out, c.stored) << c.text;
    }
}

TEST(OracleNumber, RefusesWhatOracleCannotStore)
{
    // The last two cases lie just outside the exponent byte. 1e126 is 100 to the power 63 and
    // would need 193 + 63 = 256, while 1e-131 would need 193 - 66 = 127, below the 0x80 where
    // positive numbers begin.
    for (const char* text : {"", "-", "abc", "1.2.3", "12x", "1e", "1e+", "1e99999",
                             "1234567890123456789012345678901234567890123", "1e126", "1e-131"}) {
        byte_string out;
        EXPECT_EQ(encode_number(text, &out), RTN_INVALID) << text;
    }
}

struct datetime_case {
    const char* text;
    byte_string date;
    byte_string timestamp;
};

TEST(OracleDatetime, EncodesDateAndTimestamp)
{
    // Century and year are stored plus 100, and hour, minute and second plus one: 2024 gives 78 7C
    // and 10:20:30 gives 0B 15 1F. Half a second is 500000000 nanoseconds, 1DCD6500 with the high
    // byte first. A timestamp without a fraction leaves these four bytes out and equals the DATE.
    const datetime_case cases[] = {
        {"2024-02-29 10:20:30", bytes({0x78, 0x7C, 0x02, 0x1D, 0x0B, 0x15, 0x1F}),
         bytes({0x78, 0x7C, 0x02, 0x1D, 0x0B, 0x15, 0x1F})},
        {"1980-12-17", bytes({0x77, 0xB4, 0x0C, 0x11, 0x01, 0x01, 0x01}),
         bytes({0x77, 0xB4, 0x0C, 0x11, 0x01, 0x01, 0x01})},
        {"2024-03-05 07:08:09.5", bytes({0x78, 0x7C, 0x03, 0x05, 0x08, 0x09, 0x0A}),
         bytes({0x78, 0x7C, 0x03, 0x05, 0x08, 0x09, 0x0A, 0x1D, 0xCD, 0x65, 0x00})},
        {"0001-01-01 23:59:59.000000001", bytes({0x64, 0x65, 0x01, 0x01, 0x18, 0x3C, 0x3C}),
         bytes({0x64, 0x65, 0x01, 0x01, 0x18, 0x3C, 0x3C, 0x00, 0x00, 0x00, 0x01})},
    };
    for (const datetime_case& c : cases) {
        oracle_datetime dt{};
        ASSERT_EQ(parse_datetime(c.text, &dt), RTN_OK) << c.text;
        byte_string out;
        encode_date(dt, &out);
        EXPECT_EQ(out, c.date) << c.text;
        // The same string is used again without clearing it, so the encoders must replace its
        // content and not append to it.
        encode_timestamp(dt, &out);
        EXPECT_EQ(out, c.timestamp) << c.text;
    }
}

TEST(OracleDatetime, TimeZoneTakesThirteenBytes)
{
    oracle_datetime dt{};
    ASSERT_EQ(parse_datetime("2024-03-05 07:08:09 +09:30", &dt), RTN_OK);
    byte_string out;
    encode_timestamp_tz(dt, &out);
    // Unlike a plain timestamp, this form keeps the four fraction bytes even when they are zero.
    // The offset follows as hour plus 20 and minute plus 60.
    EXPECT_EQ(out, bytes({0x78, 0x7C, 0x03, 0x05, 0x08, 0x09, 0x0A, 0, 0, 0, 0, 20 + 9, 60 + 30}));
}

TEST(OracleDatetime, RefusesImpossibleDates)
{
    // Besides impossible calendar values the list fixes the accepted forms: a four-digit year, a
    // time that includes seconds, and a fraction of one to nine digits.
    for (const char* text :
         {"2023-02-29", "2024-13-01", "2024-00-10", "2024-01-32", "24-01-01", "2024-01-01 24:00:00",
          "2024-01-01 10:60:00", "2024-01-01 10:00", "2024-01-01 10:00:00.", "2024-01-01 10:00:00.1234567890",
          "2024-01-01x", "0000-01-01"}) {
        oracle_datetime dt{};
        EXPECT_EQ(parse_datetime(text, &dt), RTN_INVALID) << text;
    }
}

TEST(OracleBinaryFloat, OrderPreservingBytes)
{
    // Positive values have their sign bit flipped, so 1.5 goes from 3FC00000 to BFC00000. Negative
    // values have all bits inverted, so -0.5 goes from BF000000 to 40FFFFFF.
    byte_string out;
    encode_binary_float(1.5f, &out);
    EXPECT_EQ(out, bytes({0xBF, 0xC0, 0x00, 0x00}));
    encode_binary_float(-0.5f, &out);
    EXPECT_EQ(out, bytes({0x40, 0xFF, 0xFF, 0xFF}));
    encode_binary_float(0.0f, &out);
    EXPECT_EQ(out, bytes({0x80, 0x00, 0x00, 0x00}));
    encode_binary_double(2.25, &out);
    EXPECT_EQ(out, bytes({0xC0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    encode_binary_double(-100.0, &out);
    EXPECT_EQ(out, bytes({0x3F, 0xA6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(OracleBinaryFloat, StoredBytesSortLikeTheNumbers)
{
    // The values must stay in ascending order, since the loop compares neighbours. They cross zero
    // and include tiny numbers on both sides of it, where a mistake in the sign handling would
    // show.
    const double values[] = {-1e300, -2.5, -1e-300, 0.0, 1e-300, 3.0, INFINITY};
    byte_string before;
    encode_binary_double(-INFINITY, &before);
    for (double v : values) {
        byte_string now;
        encode_binary_double(v, &now);
        // Compares the eight bytes from the first on, so the order of the stored bytes alone must
        // give the order of the numbers.
        EXPECT_LT(before, now) << v;
        before = now;
    }
}

}  // namespace
