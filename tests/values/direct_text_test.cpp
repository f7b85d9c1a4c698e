// The text written straight from the stored bytes (NUMBER digits pair by pair, dates
// and timestamps from the digit-pair table) against the decoders that build it step by
// step: the same text, length, code and message for every input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "value_fixture.h"
#include "values/date_text.h"
#include "values/decimal_text.h"
#include "values/number_column.h"
#include "values/number_text.h"
#include "values/timestamp_text.h"

namespace {

using bytes = std::vector<uint8_t>;

// One NUMBER through both decoders; the first difference fails the test.
void expect_same_number(const bytes& b)
{
    test_site slow_site;
    test_site fast_site;
    char slow[NUMBER_TEXT_SIZE];
    char fast[DECIMAL_TEXT_MAX + 1];
    const auto n = static_cast<int32_t>(b.size());
    const int slow_rc = number_to_text(b.data(), n, slow, sizeof slow, &slow_site.site);
    const int fast_rc = number_text_put(b.data(), n, fast, &fast_site.site);
    std::string shown;
    for (uint8_t x : b) shown += std::to_string(x) + " ";
    if (slow_rc != RTN_OK) {
        ASSERT_EQ(fast_rc, slow_rc) << shown;
        ASSERT_STREQ(fast_site.text, slow_site.text) << shown;
        return;
    }
    ASSERT_GE(fast_rc, 1) << shown;
    ASSERT_LE(fast_rc, DECIMAL_TEXT_MAX) << shown;
    ASSERT_EQ(std::string(fast, static_cast<size_t>(fast_rc)), std::string(slow)) << shown;
}

// Mantissa bytes drawn mostly from Oracle's digit range, sometimes anything.
bytes random_number(std::mt19937& gen)
{
    std::uniform_int_distribution<int> any(0, 255), length(1, NUMBER_MAX_BYTES), digit(0, 99), pick(0, 19);
    bytes b(static_cast<size_t>(length(gen)));
    const int exponent = pick(gen) < 12 ? (pick(gen) < 10 ? 0xC0 + pick(gen) : 0x3F - pick(gen)) : any(gen);
    b[0] = static_cast<uint8_t>(exponent);
    const bool negative = exponent < 0x80;
    for (size_t i = 1; i < b.size(); i++) {
        const int kind = pick(gen);
        if (kind == 0) {
            b[i] = static_cast<uint8_t>(any(gen));
        } else if (kind == 1) {
            b[i] = negative ? 102 : 0;  // the mantissa ends early
        } else if (kind == 2) {
            b[i] = static_cast<uint8_t>(negative ? 101 : 1);  // a zero digit
        } else {
            b[i] = static_cast<uint8_t>(negative ? 101 - digit(gen) : digit(gen) + 1);
        }
    }
    return b;
}

}  // namespace

TEST(DirectNumberText, EdgeCasesMatchTheStepwiseDecoder)
{
    const bytes cases[] = {
        {0x80},                          // zero
        {0x80, 0x05, 0x07},              // zero with stray bytes
        {0xC1, 0x02},                    // 1
        {0xC1, 0x0B},                    // 10
        {0xC2, 0x02},                    // 100: a pair of zeros behind the value
        {0xC1, 0x02, 0x01},              // a zero pair in the fraction: 1.0
        {0xC1, 0x02, 0x01, 0x01},        // 1.0 as well
        {0xC1, 0x02, 0x0B},              // 1.1, its trailing zero cut
        {0xC0, 0x01},                    // 0.0
        {0xC0},                          // no mantissa at all
        {0xBF, 0x33},                    // 0.005
        {0xAE, 0x02},                    // far below one
        {0x81, 0x02},                    // outside Oracle's range, 63 zero pairs
        {0x7F, 0x64, 0x66},              // outside the range on the negative side
        {0x3E, 0x64, 0x66},              // -1
        {0x3E, 0x5B, 0x66},              // -10
        {0x3F, 0x33, 0x66},              // -0.5
        {0x3F, 0x65, 0x66},              // -0.0: a zero fraction keeps its sign
        {0x3F},                          // a negative sign on nothing
        {0x3E, 0x66},                    // the terminator right after the exponent
        {0x40, 0x33, 0x66},              // -0.005
        {0x3D, 0x64},                    // -100, no terminator
        {0xC2, 0x01, 0x02},              // a leading zero pair
        {0xC3, 0x02, 0x00, 0x05},        // a zero byte ends the mantissa
        {0xD8, 0x0A},                    // 10^47 range: 24 pairs
        {0xD9, 0x02},                    // 10^48: zero pairs appended
        {0xFF, 0x02},                    // 10^125 range
        {0x00, 0x02, 0x66},              // -10^125 range
        {0x27, 0x02, 0x66},              // 24 negative pairs
        {0x26, 0x02, 0x66},              // 25 negative pairs
        {0x80, 0x02},                    // 1E-130, the smallest magnitude
        {0x80, 0x0B, 0x33},              // 1.05E-129
        {0x80, 0x00},                    // zero followed by a zero byte
        {0x7F, 0x64, 0x66},              // -1E-130
        {0xC1, 0x66},                    // a digit above 99
        {0xC1, 0x02, 0xFF},              // a bad digit in the fraction
        {0x3E, 0x01, 0x66},              // a negative digit above 99
        {0xD9, 0xFF},                    // a bad digit among 25 pairs
    };
    for (const bytes& b : cases) expect_same_number(b);

    // Twenty mantissa bytes of a negative number without its terminator, and the longest
    // value of 49 bytes.
    bytes negative{0x3A};
    for (int i = 0; i < 20; i++) negative.push_back(static_cast<uint8_t>(2 + i * 5));
    expect_same_number(negative);
    bytes longest{0xC5};
    for (int i = 1; i < NUMBER_MAX_BYTES; i++) longest.push_back(static_cast<uint8_t>(1 + (i * 37) % 100));
    expect_same_number(longest);
}

TEST(DirectNumberText, EveryTwoByteAndMostThreeByteValues)
{
    for (int e = 0; e < 256; e++) {
        expect_same_number({static_cast<uint8_t>(e)});
        for (int b1 = 0; b1 < 256; b1++) {
            expect_same_number({static_cast<uint8_t>(e), static_cast<uint8_t>(b1)});
            for (int b2 : {0, 1, 2, 11, 51, 100, 101, 102, 103, 255}) {
                expect_same_number({static_cast<uint8_t>(e), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2)});
            }
        }
    }
}

TEST(DirectNumberText, RandomValuesOfEveryLength)
{
    std::mt19937 gen(1010);
    for (int round = 0; round < 200000; round++) expect_same_number(random_number(gen));
}

// The value the row path stores against the value every other caller gets: the same
// text, and the numeric fields once a writer asks for them.
TEST(DirectNumberText, ValuesAndTheirNumericFields)
{
    std::mt19937 gen(77);
    test_record r;
    for (int round = 0; round < 20000; round++) {
        const bytes b = round == 0 ? bytes{} : random_number(gen);
        const auto n = static_cast<int32_t>(b.size());
        test_site slow_site;
        test_site fast_site;
        value* slow = r.at(0);
        value* fast = r.at(1);
        const int slow_rc = decode_number_value(b.data(), n, &slow_site.site, slow);
        ASSERT_EQ(decode_number_text_value(b.data(), n, &fast_site.site, fast), slow_rc);
        if (slow_rc != RTN_OK) {
            ASSERT_STREQ(fast_site.text, slow_site.text);
            continue;
        }
        ASSERT_EQ(fast->type, slow->type);
        ASSERT_EQ(fast->length, slow->length);
        ASSERT_STREQ(fast->text, slow->text);
        if (slow->type != VAL_NUMBER) continue;
        ASSERT_EQ(fast->sign, slow->sign) << slow->text;
        ASSERT_TRUE(std::isnan(fast->real_value)) << "no numeric fields before they are asked for";
        ASSERT_EQ(value_number_fields(fast), RTN_OK);
        ASSERT_STREQ(fast->text, slow->text);
        ASSERT_EQ(fast->high, slow->high);
        ASSERT_EQ(fast->low, slow->low);
        ASSERT_EQ(fast->fraction, slow->fraction);
        ASSERT_EQ(std::memcmp(&fast->real_value, &slow->real_value, sizeof(double)), 0) << slow->text;
    }
    value_set_null(r.at(2));
    EXPECT_EQ(value_number_fields(r.at(2)), RTN_INVALID);
}

TEST(DirectDateText, EveryFormatMatchesTheFormatter)
{
    test_option o;
    option& opt = o.opt;
    const std::string clock_hour = opt.date_format_text;
    const char* custom[] = {clock_hour.c_str(), "%d.%d.%d", "%02d:%02d"};
    std::mt19937 gen(99);
    std::uniform_int_distribution<int> any(0, 255), sound(0, 99);
    const int edges[] = {0, 1, 9, 10, 11, 99, 100, 101, 109, 110, 199, 200, 255};
    for (int round = 0; round < 60000; round++) {
        uint8_t b[DATE_BYTES];
        for (uint8_t& x : b) x = static_cast<uint8_t>(any(gen));
        if (round % 3 != 0) {  // mostly sound dates, one field at an edge
            const uint8_t base[DATE_BYTES] = {100, 100, 0, 0, 1, 1, 1};
            for (int i = 0; i < DATE_BYTES; i++) b[i] = static_cast<uint8_t>(base[i] + sound(gen));
            b[round % DATE_BYTES] = static_cast<uint8_t>(edges[round % 13]);
        }
        for (int format = -1; format <= 5; format++) {
            opt.date_format = format;
            for (const char* text : custom) {
                std::snprintf(opt.date_format_text, sizeof opt.date_format_text, "%s", text);
                char slow[VALUE_TEXT_SIZE];
                char fast[VALUE_TEXT_SIZE];
                const size_t slow_n = format_date_text(&opt, date_fields_of(b), slow, sizeof slow);
                const size_t fast_n = date_text_put(&opt, b, fast);
                ASSERT_EQ(fast_n, slow_n);
                ASSERT_STREQ(fast, slow) << "format " << format << " custom " << text;
                if (format != 3) break;
            }
        }
    }
}

TEST(DirectTimestampText, MatchesTheTimestampValue)
{
    test_record r;
    std::mt19937 gen(12);
    std::uniform_int_distribution<int> any(0, 255), sound(0, 99);
    std::uniform_int_distribution<uint32_t> nanos(0, 999999999);
    const uint32_t fractions[] = {0, 1, 10, 500000000, 120000000, 999999999, 100000000, 5};
    for (int round = 0; round < 60000; round++) {
        uint8_t b[DATE_BYTES];
        for (uint8_t& x : b) x = static_cast<uint8_t>(any(gen));
        if (round % 2 == 0) {
            const uint8_t base[DATE_BYTES] = {100, 100, 0, 0, 1, 1, 1};
            for (int i = 0; i < DATE_BYTES; i++) b[i] = static_cast<uint8_t>(base[i] + sound(gen));
        }
        const uint32_t nanosecond = round % 3 == 0 ? fractions[round % 8] : nanos(gen);
        const date_fields f = date_fields_of(b);
        value_set_timestamp(r.at(0), f.year, f.month, f.day, f.hour, f.minute, f.second,
                            static_cast<int32_t>(nanosecond));
        char fast[VALUE_TEXT_SIZE];
        ASSERT_EQ(timestamp_text_put(b, nanosecond, fast), static_cast<size_t>(r.at(0)->length));
        ASSERT_STREQ(fast, r.at(0)->text);
    }
}
