/*
 * Checks how stored DATE and TIMESTAMP bytes become display text and calendar fields. Each test
 * passes raw bytes to a decoder, which fills a value of a test record and reports failures through
 * a test site whose message can be read back. The DATE tests choose the output with date_format in
 * the options, while the timestamp decoder takes no options and has one fixed form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "value_fixture.h"
#include "values/date_text.h"
#include "values/timestamp_text.h"

namespace {

using bytes = std::vector<uint8_t>;

// Century and year are stored with 100 added, and hour, minute and second with 1 added: (120 -
// 100) * 100 + (124 - 100) = 2024, and 8, 9, 10 is 07:08:09. Month and day are stored as they are.
const bytes MARCH_5_2024{120, 124, 3, 5, 8, 9, 10};  // 2024/03/05 07:08:09

}  // namespace

// Years before Christ follow from the same sum: bytes 53 and 88 give (53 - 100) * 100 + (88 - 100)
// = -4712, and 100 and 99 give -1, which a width of four prints as -001. An hour byte of 0 becomes
// -1 and is printed, not refused.
TEST(DateValue, EveryDateFormat)
{
    const struct {
        bytes stored;
        int format;
        const char* text;
    } cases[] = {
        {MARCH_5_2024, 0, "2024/03/05"},
        {MARCH_5_2024, 1, "20240305"},
        {MARCH_5_2024, 2, "2024/03/05 07:08:09"},
        {MARCH_5_2024, 3, "2024/03/05 7:08:09"},
        {MARCH_5_2024, 7, "2024/03/05"},  // never set by the parsers; read as 0
        {{119, 101, 1, 1, 1, 1, 1}, 2, "1901/01/01 00:00:00"},
        {{53, 88, 1, 1, 1, 1, 1}, 0, "-4712/01/01"},  // the earliest date Oracle stores
        {{100, 99, 12, 31, 24, 60, 60}, 2, "-001/12/31 23:59:59"},  // 1 BC
        {{120, 124, 13, 5, 0, 1, 1}, 2, "2024/13/05 -1:00:00"},  // no range check
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_option o;
        test_record r;
        test_site s;
        o.opt.date_format = c.format;
        value* v = r.at(0);
        ASSERT_EQ(decode_date_value(c.stored.data(), 7, &o.opt, &s.site, v), RTN_OK);
        EXPECT_EQ(v->type, VAL_DATETIME);
        EXPECT_STREQ(v->text, c.text);
        EXPECT_EQ(v->length, static_cast<int32_t>(std::strlen(c.text)));
    }
}

// The fixed formats print every field as "%04d"/"%02d" would, also fields out of range
// (negative, or wider than their width), which damaged dumps give.
TEST(DateValue, FixedFormatsMatchPrintfForEveryByte)
{
    // Indexed by date_format, so the order must stay that of formats 0 to 2.
    const char* formats[] = {"%04d/%02d/%02d", "%04d%02d%02d", "%04d/%02d/%02d %02d:%02d:%02d"};
    test_option o;
    for (int format = 0; format < 3; format++) {
        // One field at a time runs through all byte values while the others keep the sample date.
        // The century byte alone takes the year from -9976 (byte 0) to 15524 (byte 255), so both a
        // sign and a fifth digit occur.
        for (int field = 0; field < 7; field++) {
            for (int b = 0; b < 256; b++) {
                bytes stored = MARCH_5_2024;
                stored[static_cast<size_t>(field)] = static_cast<uint8_t>(b);
                const date_fields f = date_fields_of(stored.data());
                char expected[128];
                // All six fields are passed for each format; snprintf ignores the arguments left
                // over when a format uses just three.
                std::snprintf(expected, sizeof expected, formats[format], f.year, f.month, f.day, f.hour,
                              f.minute, f.second);
                o.opt.date_format = format;
                char text[128];
                format_date_text(&o.opt, f, text, sizeof text);
                ASSERT_STREQ(text, expected) << "format " << format << " field " << field << " byte " << b;
            }
        }
    }
}

TEST(DateValue, CalendarFields)
{
    test_option o;
    test_record r;
    test_site s;
    value* v = r.at(0);
    ASSERT_EQ(decode_date_value(MARCH_5_2024.data(), 7, &o.opt, &s.site, v), RTN_OK);
    EXPECT_EQ(v->year, 2024);
    EXPECT_EQ(v->month, 3);
    EXPECT_EQ(v->day, 5);
    EXPECT_EQ(v->hour, 7);
    EXPECT_EQ(v->minute, 8);
    EXPECT_EQ(v->second, 9);
}

// Integer conversions take year, month, day, hour, minute and second in that order. What cannot be
// filled stays as literal text: a seventh %d, %s, %n, the overlong width in %123d and a lone
// percent sign. Literal conversions use up no field, so the %d after %s%n still prints the year.
TEST(DateValue, CustomFormatTakesOnlyIntegerConversions)
{
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"%d.%d.%d", "2024.3.5"},
        {"%02d:%02d %%", "2024:03 %"},
        {"%s%n%d", "%s%n2024"},
        {"%d %d %d %d %d %d %d", "2024 3 5 7 8 9 %d"},
        {"%-5d|%+d|%123d", "2024 |+3|%123d"},
        {"100%", "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        test_option o;
        test_record r;
        test_site s;
        // Format 3 takes its pattern from date_format_text.
        o.opt.date_format = 3;
        std::snprintf(o.opt.date_format_text, sizeof o.opt.date_format_text, "%s", c.format);
        ASSERT_EQ(decode_date_value(MARCH_5_2024.data(), 7, &o.opt, &s.site, r.at(0)), RTN_OK);
        EXPECT_STREQ(r.at(0)->text, c.text);
    }
}

TEST(DateValue, ShortIsNullAndLongFails)
{
    test_option o;
    test_record r;
    test_site s;
    const bytes eight{120, 124, 3, 5, 8, 9, 10, 1};
    // Old text is put in first, to show that a null result clears it and does not just set the
    // type.
    value_set_string(r.at(0), "old");
    EXPECT_EQ(decode_date_value(eight.data(), 6, &o.opt, &s.site, r.at(0)), RTN_OK);
    EXPECT_EQ(r.at(0)->type, VAL_NULL);
    EXPECT_STREQ(r.at(0)->text, "");
    EXPECT_EQ(decode_date_value(eight.data(), 8, &o.opt, &s.site, r.at(0)), RTN_OVERFLOW);
    EXPECT_EQ(s.utf8(), "ERROR: 内部処理エラー(e2c_parse_export_column() COL_DATE overflow buffer "
                        "idx=100 length=8)");
}

TEST(TimestampValue, FractionAndZoneForms)
{
    // The last four bytes are the nanoseconds, high byte first: 0x1DCD6500 is 500000000. The text
    // drops trailing zeros, so this reads .5, but the point stays even when there is no fraction.
    const bytes half{120, 124, 3, 5, 8, 9, 10, 0x1D, 0xCD, 0x65, 0x00};
    bytes zoned = half;
    zoned.push_back(0x14);  // zone hour and minute are not shown
    zoned.push_back(0x3C);
    const struct {
        bytes stored;
        const char* text;
        int32_t nanosecond;
    } cases[] = {
        {MARCH_5_2024, "2024/03/05 07:08:09.", 0},
        {half, "2024/03/05 07:08:09.5", 500000000},
        {zoned, "2024/03/05 07:08:09.5", 500000000},
        {{120, 124, 3, 5, 8, 9, 10, 0, 0, 0, 1}, "2024/03/05 07:08:09.000000001", 1},
        {{120, 124, 3, 5, 8, 9, 10, 0x3B, 0x9A, 0xC9, 0xFF}, "2024/03/05 07:08:09.999999999",
         999999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_record r;
        test_site s;
        value* v = r.at(0);
        ASSERT_EQ(decode_timestamp_value(c.stored.data(), static_cast<int32_t>(c.stored.size()),
                                         &s.site, v),
                  RTN_OK);
        EXPECT_EQ(v->type, VAL_TIMESTAMP);
        EXPECT_STREQ(v->text, c.text);
        EXPECT_EQ(v->length, static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(v->year, 2024);
        EXPECT_EQ(v->second, 9);
        EXPECT_EQ(v->nanosecond, c.nanosecond);
    }
}

// Lengths 7, 11 and 13 are the forms decoded above; here 6, 8 and 10 fall short of a form and 14
// exceeds the longest. The bad fraction is reported just at length 11, so the length is checked
// before it.
TEST(TimestampValue, LengthAndFractionFailures)
{
    bytes stored(14, 1);
    stored[7] = 0x3B;  // 1000000000 nanoseconds
    stored[8] = 0x9A;
    stored[9] = 0xCA;
    stored[10] = 0x00;
    const char* head =
        "ERROR: 内部処理エラー(e2c_parse_export_column() "
        "COL_TIMESTAMP/COL_TIMESTAMP_TZ/COL_TIMESTAMP_LOCAL_TZ ";
    const struct {
        int32_t n;
        int rc;
        const char* tail;
    } cases[] = {
        {14, RTN_OVERFLOW, "overflow buffer idx=100 length=14)"},
        {6, RTN_FORMAT, "short buffer idx=100 length=6)"},
        {8, RTN_FORMAT, "short buffer idx=100 length=8)"},
        {10, RTN_FORMAT, "short buffer idx=100 length=10)"},
        {11, RTN_FORMAT, "invalid fraction idx=100 length=11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        test_record r;
        test_site s;
        EXPECT_EQ(decode_timestamp_value(stored.data(), c.n, &s.site, r.at(0)), c.rc);
        EXPECT_EQ(s.utf8(), std::string(head) + c.tail);
    }
    // An empty timestamp is null, but six bytes are an error here, unlike a DATE, where six bytes
    // also read as null.
    test_record r;
    test_site s;
    EXPECT_EQ(decode_timestamp_value(stored.data(), 0, &s.site, r.at(0)), RTN_OK);
    EXPECT_EQ(r.at(0)->type, VAL_NULL);
}
