/*
 * Builds stored interval bytes from plain field values and checks the text that the year-month and
 * day-second decoders make of them. put_biased32 writes the 32-bit fields, and year_month and
 * day_second assemble the 5-byte and 11-byte values around it. The tests decode into a fresh
 * record and site, then compare code, type and text. Wrong lengths and the empty value are checked
 * with a fixed run of bytes instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "value_fixture.h"
#include "values/interval_text.h"

namespace {

using bytes = std::vector<uint8_t>;

// Adding 2^31 makes the field unsigned, and the bytes go out highest first: 1 becomes 80 00 00 01
// and -1 becomes 7F FF FF FF. The sum is done in 64 bits, so no int32 value can overflow it.
void put_biased32(bytes& out, int64_t field)
{
    const auto raw = static_cast<uint32_t>(field + 0x80000000LL);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(raw >> shift));
}

// The small fields are biased by 60, which leaves room for negative ones: -6 months is stored as
// 54. A negative interval needs the minus on each nonzero field, as in year_month(-1, -6).
bytes year_month(int64_t years, int months)
{
    bytes out;
    put_biased32(out, years);
    out.push_back(static_cast<uint8_t>(months + 60));
    return out;
}

// Four bytes of days, one each for hours, minutes and seconds, and four of nanoseconds make the 11
// bytes that the decoder is told to read.
bytes day_second(int64_t days, int hours, int minutes, int seconds, int64_t nanoseconds)
{
    bytes out;
    put_biased32(out, days);
    out.push_back(static_cast<uint8_t>(hours + 60));
    out.push_back(static_cast<uint8_t>(minutes + 60));
    out.push_back(static_cast<uint8_t>(seconds + 60));
    put_biased32(out, nanoseconds);
    return out;
}

}  // namespace

TEST(IntervalYearMonth, Texts)
{
    // The sign is printed once, in front, even when the years are zero: 0 years and -3 months give
    // "-0-3". The step from 255 to 256 carries into the second-lowest year byte.
    const struct {
        bytes stored;
        const char* text;
    } cases[] = {
        {year_month(1, 2), "1-2"},     {year_month(0, 11), "0-11"},
        {year_month(255, 0), "255-0"}, {year_month(256, 3), "256-3"},
        {year_month(-1, -6), "-1-6"},  {year_month(0, -3), "-0-3"},
        {year_month(999999999, 11), "999999999-11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_record r;
        test_site s;
        ASSERT_EQ(decode_interval_year_month_value(c.stored.data(), 5, &s.site, r.at(0)), RTN_OK);
        EXPECT_EQ(r.at(0)->type, VAL_BYTES);
        EXPECT_STREQ(r.at(0)->text, c.text);
        EXPECT_EQ(r.at(0)->length, static_cast<int32_t>(std::strlen(c.text)));
    }
}

TEST(IntervalDaySecond, Texts)
{
    // The fraction keeps its leading zeros and loses its trailing ones, but at least one digit
    // stays: 50000000 ns is ".05" and 0 ns is ".0". In the last case days are zero, so the minus
    // can come only from the seconds and nanoseconds.
    const struct {
        bytes stored;
        const char* text;
    } cases[] = {
        {day_second(1, 2, 3, 4, 500000000), "1 2:3:4.5"},
        {day_second(1, 2, 3, 4, 50000000), "1 2:3:4.05"},
        {day_second(3, 0, 0, 0, 0), "3 0:0:0.0"},
        {day_second(0, 5, 0, 0, 0), "0 5:0:0.0"},
        {day_second(0, 23, 59, 59, 999999999), "0 23:59:59.999999999"},
        {day_second(1000, 0, 0, 0, 1), "1000 0:0:0.000000001"},
        {day_second(-2, -3, 0, 0, 0), "-2 3:0:0.0"},
        {day_second(0, 0, 0, -1, -500000000), "-0 0:0:1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_record r;
        test_site s;
        ASSERT_EQ(decode_interval_day_second_value(c.stored.data(), 11, &s.site, r.at(0)), RTN_OK);
        EXPECT_EQ(r.at(0)->type, VAL_BYTES);
        EXPECT_STREQ(r.at(0)->text, c.text);
    }
}

TEST(IntervalDaySecond, EveryHourMinuteAndSecondByte)
{
    for (int unit = 0; unit < 60; unit++) {
        test_record r;
        test_site s;
        // Hours wrap at 24 while minutes and seconds run through 0 to 59, so the hour stays in
        // range.
        const int hour = unit % 24;
        const bytes b = day_second(0, hour, unit, unit, 0);
        ASSERT_EQ(decode_interval_day_second_value(b.data(), 11, &s.site, r.at(0)), RTN_OK);
        const std::string expected =
            "0 " + std::to_string(hour) + ":" + std::to_string(unit) + ":" + std::to_string(unit) + ".0";
        EXPECT_EQ(r.at(0)->text, expected);
    }
}

TEST(Interval, LengthFailures)
{
    // Twelve bytes cover the longest length passed below. The bytes are the same in every case, so
    // the expected results differ only by decoder and length: 4 and 10 are one byte short of a
    // full value, and 0 means NULL with no message.
    const bytes stored(12, 0x80);
    const struct {
        bool day_second;
        int32_t n;
        int rc;
        const char* message;
    } cases[] = {
        {false, 12, RTN_OVERFLOW,
         "ERROR: 内部処理エラー(e2c_parse_export_column() COL_INTERVAL_YEAR_MONTH overflow "
         "buffer idx=100 length=12)"},
        {true, 12, RTN_OVERFLOW,
         "ERROR: 内部処理エラー(e2c_parse_export_column() COL_INTERVAL_DAY_SECOND overflow "
         "buffer idx=100 length=12)"},
        {false, 4, RTN_FORMAT,
         "ERROR: 内部処理エラー(e2c_parse_export_column() COL_INTERVAL_YEAR_MONTH short buffer "
         "idx=100 length=4)"},
        {true, 10, RTN_FORMAT,
         "ERROR: 内部処理エラー(e2c_parse_export_column() COL_INTERVAL_DAY_SECOND short buffer "
         "idx=100 length=10)"},
        {false, 0, RTN_OK, ""},
        {true, 0, RTN_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        test_record r;
        test_site s;
        const int rc = c.day_second
                           ? decode_interval_day_second_value(stored.data(), c.n, &s.site, r.at(0))
                           : decode_interval_year_month_value(stored.data(), c.n, &s.site, r.at(0));
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(s.utf8(), c.message);
        if (c.rc == RTN_OK) {
            EXPECT_EQ(r.at(0)->type, VAL_NULL);
        }
    }
}
