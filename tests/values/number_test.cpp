/*
 * Checks the decoding of stored NUMBER bytes to decimal text, and the two helpers that trim zeros
 * from such text. Known byte forms are compared with fixed texts, while other decimals go through
 * encode_number and back through decode, which must return the same text. That round trip holds
 * only for canonical input, without spare zeros or a signed zero. Further cases cover the ends of
 * the range, bad digits, excess length, the empty value and bytes behind the terminator. The
 * encoder is written independently of the decoder, and the fixed byte forms do not rest on it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "value_fixture.h"
#include "values/number_column.h"
#include "values/number_text.h"

namespace {

using bytes = std::vector<uint8_t>;

// Oracle's NUMBER encoding of a canonical decimal text ("-123.45", "0.005", "0"),
// written from the format's definition: base-100 digits aligned on the point, an
// exponent of pairs in front of the point, and the negative form complemented with a
// terminator while the mantissa is shorter than 20 bytes.
bytes encode_number(const std::string& decimal)
{
    // Worked example: "-123.45" becomes the pairs 01 23 45 with exponent 2. The bytes are 0x3F - 2
    // = 0x3D, then 100, 78 and 56, then the terminator 102. The positive value would be 0xC2, 2,
    // 24, 46.
    const bool negative = decimal[0] == '-';
    std::string s = negative ? decimal.substr(1) : decimal;
    const size_t point = s.find('.');
    std::string integer = s.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : s.substr(point + 1);
    if (integer == "0") integer.clear();
    // The integer is padded on the left and the fraction on the right, so the decimal point falls
    // between two pairs. "0.5" must give the pair 50, not 05.
    if (integer.size() % 2 != 0) integer.insert(0, "0");
    if (fraction.size() % 2 != 0) fraction += "0";
    std::vector<int> pairs;
    const std::string all = integer + fraction;
    for (size_t i = 0; i < all.size(); i += 2) pairs.push_back(std::stoi(all.substr(i, 2)));
    int exponent = static_cast<int>(integer.size() / 2);
    // Each leading zero pair dropped moves the first digit one pair further right, so the exponent
    // falls with it. "0.005" has the pairs 00 50, ends with exponent -1 and is stored as 0xBF
    // 0x33. Trailing zero pairs go without a change, since the exponent already places the point.
    while (!pairs.empty() && pairs.front() == 0) {
        pairs.erase(pairs.begin());
        exponent--;
    }
    while (!pairs.empty() && pairs.back() == 0) pairs.pop_back();
    // Zero has no pairs left and no sign, so it is the single byte 0x80.
    if (pairs.empty()) return {0x80};
    bytes out{static_cast<uint8_t>(negative ? 0x3F - exponent : 0xC0 + exponent)};
    for (int p : pairs) out.push_back(static_cast<uint8_t>(negative ? 101 - p : p + 1));
    if (negative && pairs.size() < 20) out.push_back(102);
    return out;
}

// Decodes into a new record, so no text from an earlier call can show through. The text is
// returned even after a failure, so a caller that expects one must look at rc. Passing where keeps
// the error message readable after the call.
std::string decode(const bytes& b, int* rc = nullptr, test_site* where = nullptr)
{
    test_record r;
    test_site local;
    test_site& s = where != nullptr ? *where : local;
    const int result = decode_number_value(b.data(), static_cast<int32_t>(b.size()), &s.site, r.at(0));
    if (rc != nullptr) *rc = result;
    // The std::string is built before the record goes out of scope.
    return r.at(0)->text;
}

}  // namespace

TEST(NumberToText, KnownStoredForms)
{
    // In {0xC3, 0x02} the exponent is 3 pairs and the only digit is 1, so two zero pairs are
    // filled in: 10000. In the negative {0x3D, 0x64, 0x66} the exponent is 0x3F - 0x3D = 2 and the
    // digit 101 - 100 = 1, which gives -100.
    const struct {
        bytes stored;
        const char* text;
    } cases[] = {
        {{0xC1, 0x02}, "1"},          {{0xC2, 0x02}, "100"},        {{0xC2, 0x02, 0x18}, "123"},
        {{0xC3, 0x02}, "10000"},      {{0xC1, 0x02, 0x33}, "1.5"},  {{0xC0, 0x33}, "0.5"},
        {{0xBF, 0x33}, "0.005"},      {{0x80}, "0"},                {{0x3E, 0x64, 0x66}, "-1"},
        {{0x3E, 0x5B, 0x66}, "-10"},  {{0x3D, 0x64, 0x66}, "-100"}, {{0x3C, 0x64, 0x66}, "-10000"},
        {{0x3F, 0x33, 0x66}, "-0.5"}, {{0x40, 0x33, 0x66}, "-0.005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int rc = -100;
        EXPECT_EQ(decode(c.stored, &rc), c.text);
        EXPECT_EQ(rc, RTN_OK);
    }
}

TEST(NumberToText, EncodedDecimalsComeBackUnchanged)
{
    // A text with spare zeros would fail here, because the encoder drops the zeros that carry no
    // value.
    const char* decimals[] = {
        "0", "1", "-1", "100", "0.01", "123.456", "-123.456", "99", "-99", "0.1", "-0.1",
        "12345678901234567890123456789012345678", "-99999999999999999999999999999999999999",
        "10000000000000000000000000000000000000000",  // 10^40: 41 characters
        "1234567890123456789", "-1234567890123456789.5", "0.000000000000000001",
        "0.123456789012345678", "-0.000000000001", "0.00000000001", "7000000000000000000000",
        "-123456789012345678901234567890123456789",  // 20 mantissa bytes, no terminator
        "-0.00000000000000005", "1.000000000000000001",
    };
    for (const char* d : decimals) {
        SCOPED_TRACE(d);
        EXPECT_EQ(decode(encode_number(d)), d);
    }
}

TEST(NumberToText, ValuesTooLongForTheNumericFieldsKeepTheirExactText)
{
    const char* decimals[] = {
        "0.1234567890123456789",                   // 19 fraction digits
        "0.3333333333333333333333333333333333333",  // one third at full precision
        "12345678901234567890123456789012345678901",  // 41 digits
        "100000000000000000000000000000000000000000000000",  // 10^47: 48 digits
    };
    // Only the text and RTN_OK are checked; the numeric fields of these values are not compared.
    for (const char* d : decimals) {
        SCOPED_TRACE(d);
        int rc = -100;
        EXPECT_EQ(decode(encode_number(d), &rc), d);
        EXPECT_EQ(rc, RTN_OK);
    }
}

TEST(NumberToText, RandomDecimalsSurviveTheRoundTrip)
{
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 gen(20240305);
    for (int i = 0; i < 3000; i++) {
        std::uniform_int_distribution<int> digit(0, 9), int_len(0, 20), frac_len(0, 18), sign(0, 1);
        std::string integer;
        const int il = int_len(gen);
        for (int k = 0; k < il; k++) integer += static_cast<char>('0' + digit(gen));
        // With nothing but zeros the search returns npos and erase clears the whole string, which
        // then becomes "0".
        integer.erase(0, integer.find_first_not_of('0'));
        if (integer.empty()) integer = "0";
        std::string fraction;
        const int fl = frac_len(gen);
        for (int k = 0; k < fl; k++) fraction += static_cast<char>('0' + digit(gen));
        // Here npos + 1 wraps to 0, so a fraction of zeros, or an empty one, is cleared and no
        // point is added.
        fraction.erase(fraction.find_last_not_of('0') + 1);
        std::string text = integer + (fraction.empty() ? "" : "." + fraction);
        // "-0" is avoided because encode_number gives zero no sign, and the text would come back
        // as "0".
        if (sign(gen) == 1 && text != "0") text.insert(0, "-");
        SCOPED_TRACE(text);
        ASSERT_EQ(decode(encode_number(text)), text);
    }
}

// Oracle's NUMBER reaches from 1E-130 to below 1E126, and every value of that range
// prints with all its digits (no value stops the table).
TEST(NumberToText, TheWholeRangeOfOracleNumbers)
{
    const std::string zeros50(50, '0');
    const std::string max38(38, '9');
    // The largest value has 38 + 88 = 126 digits, or 63 pairs, so its first byte is 0xC0 + 63 =
    // 0xFF, and 0x00 when negative. At the low end 0x80 is both zero and exponent -64: alone it is
    // zero, but with 0x02 behind it there are 64 zero pairs and then 01, which makes 129 zeros
    // before the 1.
    const struct {
        bytes stored;  // empty: encoded from the text
        std::string text;
    } cases[] = {
        {{}, "1" + zeros50},                                  // 1E50
        {{}, "-1" + zeros50},
        {{}, "123" + zeros50},
        {{}, max38 + std::string(88, '0')},                   // the largest: 38 nines, E125
        {{}, "-" + max38 + std::string(88, '0')},
        {{0xD9, 0x02}, "1" + std::string(48, '0')},           // 1E48, zero pairs appended
        {{0x26, 0x64, 0x66}, "-1" + std::string(48, '0')},
        {{0x80, 0x02}, "0." + std::string(129, '0') + "1"},   // 1E-130, the smallest
        {{0x80, 0x0B}, "0." + std::string(128, '0') + "1"},   // 1E-129
        {{0x7F, 0x64, 0x66}, "-0." + std::string(129, '0') + "1"},
        {{}, "0." + std::string(127, '0') + "12345"},
        {{0x80}, "0"},
        {{0x80, 0x00}, "0"},                                   // a zero byte after it ends nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int rc = -100;
        EXPECT_EQ(decode(c.stored.empty() ? encode_number(c.text) : c.stored, &rc), c.text);
        EXPECT_EQ(rc, RTN_OK);
    }
}

TEST(NumberToText, FailuresNameTheirPlace)
{
    // A positive digit byte is the pair plus one, so 0x65 stands for 100, one above the largest
    // pair. For a negative number 0x01 gives 101 - 1 = 100 as well. The message names the position
    // of the bad byte and shows it in hex.
    const struct {
        bytes stored;
        int rc;
        const char* message;  // after "ERROR: 内部処理エラー(e2c_parse_export_column() "
    } cases[] = {
        {bytes(50, 0xC1), RTN_OVERFLOW, "COL_NUMBER/COL_FLOAT overflow buffer idx=100 length=50)"},
        {{0xC1, 0x65}, RTN_FORMAT,
         "COL_NUMBER/COL_FLOAT invalid digit column_idx=3 length=2 byte[1]=65 idx=100)"},
        {{0x3E, 0x01, 0x66}, RTN_FORMAT,
         "COL_NUMBER/COL_FLOAT invalid digit column_idx=3 length=3 byte[1]=01 idx=100)"},
        {{0xC0, 0x02, 0xFF}, RTN_FORMAT,
         "COL_NUMBER/COL_FLOAT invalid digit column_idx=3 length=3 byte[2]=ff idx=100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        test_site s;
        int rc = 0;
        decode(c.stored, &rc, &s);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(s.utf8(), std::string("ERROR: 内部処理エラー(e2c_parse_export_column() ") + c.message);
    }
}

TEST(NumberToText, EmptyValueIsNullAndFortyNineBytesAreDecoded)
{
    test_record r;
    test_site s;
    // The old text shows that decoding an empty value really clears what the record held before.
    value_set_string(r.at(0), "old");
    EXPECT_EQ(decode_number_value(nullptr, 0, &s.site, r.at(0)), RTN_OK);
    EXPECT_EQ(r.at(0)->type, VAL_NULL);
    EXPECT_STREQ(r.at(0)->text, "");

    // These 49 bytes are one fewer than the 50 that must fail with RTN_OVERFLOW.
    bytes longest{0xC1};  // 1 followed by 47 fraction pairs
    longest.insert(longest.end(), 48, 0x02);
    int rc = -100;
    std::string expected = "1.";
    for (int i = 0; i < 47; i++) expected += "01";
    EXPECT_EQ(decode(longest, &rc), expected);
    EXPECT_EQ(rc, RTN_OK);
}

TEST(NumberToText, NegativeMantissaEndsAtItsTerminator)
{
    // Bytes after the terminator do not belong to the number.
    EXPECT_EQ(decode({0x3C, 0x64, 0x66, 0x50}), "-10000");
    EXPECT_EQ(decode({0x3F, 0x33, 0x66, 0x50}), "-0.5");
    // Exponent bytes of magnitudes below 10^-36 decode without a sign error.
    EXPECT_EQ(decode({0xAD, 0x02}), "0." + std::string(39, '0') + "1");  // 1e-40
    // The negative exponent is 0x3F - 0x52 = -19, so 19 zero pairs come before the pair 01: 38 + 1
    // zeros, then the 1.
    EXPECT_EQ(decode({0x52, 0x64, 0x66}), "-0." + std::string(39, '0') + "1");
}

// The text is changed in place. One digit stays on each side of the point, so "1.00" becomes
// "1.0", and "-00" loses its sign along with its extra zero.
TEST(NumberTextNormalize, LeadingAndTrailingZeros)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"0123", "123"},   {"01.50", "1.5"}, {"-0.0050", "-0.005"}, {"1.00", "1.0"},
        {"0", "0"},        {"000", "0"},     {"-00", "0"},          {"0.0", "0.0"},
        {"-012.340", "-12.34"}, {"100", "100"},
    };
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.in);
        number_text_normalize(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

// Unlike number_text_normalize, this leaves a bare point behind: "100.000000" becomes "100.". Text
// made only of zeros, text that does not end in one and empty text stay as they are.
TEST(StripTrailingZeros, CutsZerosUnlessAllAreZeros)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1.500000", "1.5"}, {"100.000000", "100."}, {"000", "000"}, {"inf", "inf"}, {"", ""},
        {"-0.000000", "-0."},
    };
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.in);
        strip_trailing_zeros(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}
