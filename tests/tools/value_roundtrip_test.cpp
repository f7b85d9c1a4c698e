// Values written by the fixture encoders and read back by the dump reader's decoders
// give the text they started from.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/codes.h"
#include "tools/fixture/oracle_encoders.h"
#include "values/number_text.h"
#include "values/timestamp_text.h"
#include "values/value.h"

namespace {

// A decimal in the reader's normalised form with at most 38 significant digits.
std::string random_decimal(std::mt19937* rng)
{
    // With nonzero set the draw is 1 to 9, otherwise 0 to 9. It is set for the first integer digit
    // and the last fraction digit, so no text has a leading or trailing zero that a decoder would
    // drop.
    auto digit = [&](bool nonzero) {
        return static_cast<char>('0' + (nonzero ? 1 + (*rng)() % 9 : (*rng)() % 10));
    };
    int int_digits = static_cast<int>((*rng)() % 39);
    int frac_digits = static_cast<int>((*rng)() % 39);
    // The integer digits keep their count and the fraction gives way: 30 and 20 become 30 and 8.
    if (int_digits + frac_digits > 38) {
        frac_digits = 38 - int_digits;
    }
    std::string s;
    for (int i = 0; i < int_digits; ++i) {
        s += digit(i == 0);
    }
    // With no integer digits a single 0 stands before the point, as in 0.05.
    if (s.empty()) {
        s = "0";
    }
    if (frac_digits > 0) {
        s += '.';
        for (int i = 0; i < frac_digits; ++i) {
            s += digit(i == frac_digits - 1);
        }
    }
    // Plain zero never takes a minus sign, since negative zero would not come back as written.
    return (s != "0" && (*rng)() % 2) ? "-" + s : s;
}

std::string decoded_number(const byte_string& stored)
{
    char out[NUMBER_TEXT_SIZE] = "";
    char message[TABLE_MESSAGE_SIZE] = "";
    value_site site{0, 0, message, sizeof message};
    int rc = number_to_text(stored.data(), static_cast<int32_t>(stored.size()), out, sizeof out, &site);
    // A failed decode returns its code and message as the text, which matches no decimal, so the
    // caller's comparison fails and shows the reason.
    return rc == RTN_OK ? std::string(out) : "rc " + std::to_string(rc) + ": " + message;
}

TEST(ValueRoundTrip, NumbersComeBackDigitForDigit)
{
    // The fixed seed gives the same 5000 numbers on each run, so a failure can be repeated.
    std::mt19937 rng(20261217);
    for (int i = 0; i < 5000; ++i) {
        std::string text = random_decimal(&rng);
        byte_string stored;
        ASSERT_EQ(encode_number(text, &stored), RTN_OK) << text;
        ASSERT_EQ(decoded_number(stored), text);
    }
}

struct timestamp_case {
    const char* written;
    const char* shown;
};

TEST(ValueRoundTrip, TimestampsShowTheirFieldsAsStored)
{
    // A value without a fraction still ends in a point, and the row with an offset shows its local
    // time as written, without the offset.
    const timestamp_case cases[] = {
        {"2024-03-05 07:08:09.5", "2024/03/05 07:08:09.5"},
        {"2024-03-05 07:08:09", "2024/03/05 07:08:09."},
        {"0001-01-01 00:00:00.000000001", "0001/01/01 00:00:00.000000001"},
        {"9999-12-31 23:59:59.999999999", "9999/12/31 23:59:59.999999999"},
        {"2024-02-29 10:20:30.25 +09:00", "2024/02/29 10:20:30.25"},
    };
    record rec{};
    ASSERT_EQ(values_create(&rec), RTN_OK);
    for (const timestamp_case& c : cases) {
        oracle_datetime dt{};
        ASSERT_EQ(parse_datetime(c.written, &dt), RTN_OK) << c.written;
        byte_string stored;
        // Only a nonzero offset selects the encoder with a time zone; the same decoder must read
        // both stored forms.
        if (dt.tz_hour != 0 || dt.tz_minute != 0) {
            encode_timestamp_tz(dt, &stored);
        } else {
            encode_timestamp(dt, &stored);
        }
        char message[TABLE_MESSAGE_SIZE] = "";
        value_site site{0, 0, message, sizeof message};
        ASSERT_EQ(
            decode_timestamp_value(stored.data(), static_cast<int32_t>(stored.size()), &site, &rec.values[0]),
            RTN_OK)
            << c.written << ": " << message;
        EXPECT_STREQ(rec.values[0].text, c.shown) << c.written;
    }
    values_free(&rec);
}

}  // namespace
