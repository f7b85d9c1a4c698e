/*
 * Checks how stored binary floats and doubles are decoded into number text. A local encoder builds
 * the stored bytes from a native value, the decoder under test fills the first value of a fresh
 * record, and the test compares text and type, for doubles also the numeric value. Wrong lengths
 * are tried separately with a fixed byte array, where the return code and the message matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "value_fixture.h"
#include "values/binary_float.h"

namespace {

using bytes = std::vector<uint8_t>;

// Oracle's order-preserving form: big-endian IEEE bits, with the sign bit set for
// positive numbers and every bit inverted for negative ones.
template <typename Real, typename Bits>
bytes encode(Real r)
{
    Bits bits;
    // Copies the bit pattern without converting the number, so Bits must be as wide as Real.
    std::memcpy(&bits, &r, sizeof bits);
    constexpr int top = 8 * sizeof(Bits) - 1;
    // Makes plain byte comparison follow numeric order. 1.5f is 3FC00000 and becomes BFC00000;
    // -0.5f is BF000000 and becomes 40FFFFFF, which sorts below it.
    bits = (bits >> top) != 0 ? static_cast<Bits>(~bits) : static_cast<Bits>(bits | Bits{1} << top);
    bytes out;
    // Shifting puts the highest byte first whatever the host's byte order; for 32 bits the shifts
    // are 24, 16, 8 and 0.
    for (int shift = top - 7; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
    return out;
}

bytes encode_double(double d) { return encode<double, uint64_t>(d); }
bytes encode_float(float f) { return encode<float, uint32_t>(f); }

}  // namespace

TEST(BinaryDouble, PrintedFormsOfStoredDoubles)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double d;
        const char* text;
    } cases[] = {
        {2.25, "2.25"}, {100.0, "100."}, {1.0, "1."}, {-1.5, "-1.5"}, {0.0, "0."},
        {123456789.125, "123456789.125"}, {-0.000001, "-0.000001"}, {inf, "Inf"}, {-inf, "-Inf"},
        {std::nan(""), "NaN"},
        // Six fraction digits cannot carry these: the fewest digits that read back instead.
        {1e-7, "1e-07"}, {0.0012345678, "0.0012345678"}, {-2.5e-10, "-2.5e-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_record r;
        test_site s;
        const bytes b = encode_double(c.d);
        ASSERT_EQ(decode_binary_double_value(b.data(), 8, &s.site, r.at(0)), RTN_OK);
        EXPECT_STREQ(r.at(0)->text, c.text);
        EXPECT_EQ(r.at(0)->type, VAL_NUMBER);
        // NaN is unequal even to itself, so it needs its own check.
        if (std::isnan(c.d)) {
            EXPECT_TRUE(std::isnan(r.at(0)->real_value));
        } else {
            EXPECT_DOUBLE_EQ(r.at(0)->real_value, c.d);
        }
    }
}

TEST(BinaryDouble, HugeNumbersKeepTheirWholeDecimalText)
{
    test_record r;
    test_site s;
    const bytes b = encode_double(1e300);
    ASSERT_EQ(decode_binary_double_value(b.data(), 8, &s.site, r.at(0)), RTN_OK);
    EXPECT_EQ(r.at(0)->type, VAL_NUMBER);
    EXPECT_EQ(std::strtod(r.at(0)->text, nullptr), 1e300);
    // Reading the text back would also accept an exponent form such as 1e+300; the leading digits
    // rule that out.
    EXPECT_EQ(std::string(r.at(0)->text).substr(0, 5), "10000");
}

TEST(BinaryFloat, PrintedFormsOfStoredFloats)
{
    const struct {
        float f;
        const char* text;
    } cases[] = {
        {-0.5f, "-0.5"}, {1.5f, "1.5"}, {100.0f, "100."}, {123.456f, "123.456001"}, {1e-7f, "1e-07"},
        {-std::numeric_limits<float>::infinity(), "-Inf"},
        // A whole number keeps its point however large, as every whole float does.
        {1e30f, "1000000015047466219876688855040."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_record r;
        test_site s;
        const bytes b = encode_float(c.f);
        ASSERT_EQ(decode_binary_float_value(b.data(), 4, &s.site, r.at(0)), RTN_OK);
        EXPECT_STREQ(r.at(0)->text, c.text);
        EXPECT_EQ(r.at(0)->type, VAL_NUMBER);
    }
}

TEST(BinaryFloat, LengthsOtherThanTheWholeNumber)
{
    // The first eight bytes are the stored form of the double 1.0, 3FF0 with the sign bit set. The
    // ninth keeps the length 9 case inside the array.
    const uint8_t b[9] = {0xBF, 0xF0, 0, 0, 0, 0, 0, 0, 0};
    // Too long and too short give different codes and messages, while length zero is a valid NULL
    // that leaves the message empty.
    const struct {
        bool is_double;
        int32_t n;
        int rc;
        const char* message;
    } cases[] = {
        {false, 5, RTN_OVERFLOW,
         "ERROR: 内部処理エラー(e2c_parse_export_column() overflow BINARY_FLOAT idx=100 length=5)"},
        {true, 9, RTN_OVERFLOW,
         "ERROR: 内部処理エラー(e2c_parse_export_column() overflow BINARY_DOUBLE idx=100 length=9)"},
        {false, 3, RTN_FORMAT,
         "ERROR: 内部処理エラー(e2c_parse_export_column() short BINARY_FLOAT idx=100 length=3)"},
        {true, 7, RTN_FORMAT,
         "ERROR: 内部処理エラー(e2c_parse_export_column() short BINARY_DOUBLE idx=100 length=7)"},
        {true, 0, RTN_OK, ""},
        {false, 0, RTN_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        test_record r;
        test_site s;
        const int rc = c.is_double ? decode_binary_double_value(b, c.n, &s.site, r.at(0))
                                   : decode_binary_float_value(b, c.n, &s.site, r.at(0));
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(s.utf8(), c.message);
        // The value is examined only after success; for a refused length the test expects nothing
        // of it.
        if (c.rc == RTN_OK) {
            EXPECT_EQ(r.at(0)->type, VAL_NULL);
        }
    }
}
