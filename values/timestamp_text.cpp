/*
 * Turns the stored bytes of a timestamp into text and calendar fields. Both byte readers check the
 * length, then the fraction, and hand the bytes to timestamp_text_put, which picks the digit-pair
 * writer or printf. Setting from separate numbers goes through printf directly. The two routes
 * must give the same text, so a change of format has to be made in both.
 */
#include "values/timestamp_text.h"

#include <cstdio>
#include <cstring>

#include "values/date_text.h"
#include "values/digit_pairs.h"
#include "values/number_text.h"

namespace {

constexpr uint32_t MAX_NANOSECOND = 999999999;

uint32_t big_endian32(const uint8_t* b)
{
    // The casts come before the shifts so that a high first byte is not shifted into the sign bit
    // of an int.
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
}

int report(const char* what, int code, int32_t n, const value_site* site)
{
    // Without a site no message is written, but the code is still returned, so callers can fail in
    // one statement.
    value_site_message(site,
                       "ERROR: 内部処理エラー(e2c_parse_export_column() "
                       "COL_TIMESTAMP/COL_TIMESTAMP_TZ/COL_TIMESTAMP_LOCAL_TZ %s idx=%d "
                       "length=%d)",
                       what, site ? site->offset : 0, n);
    return code;
}

// The fields as value_set_timestamp formats them, without its printf.
size_t put_timestamp(const uint8_t* b, uint32_t nanosecond, char* out)
{
    // The first two bytes are stored with 100 added and the time bytes with 1 added: 120 124 3 15
    // 11 31 1 gives 2024/03/15 10:30:00.
    char* p = put_digit_pair(out, b[0] - 100u);
    p = put_digit_pair(p, b[1] - 100u);
    *p++ = '/';
    p = put_digit_pair(p, b[2]);
    *p++ = '/';
    p = put_digit_pair(p, b[3]);
    *p++ = ' ';
    p = put_digit_pair(p, b[4] - 1u);
    *p++ = ':';
    p = put_digit_pair(p, b[5] - 1u);
    *p++ = ':';
    p = put_digit_pair(p, b[6] - 1u);
    *p++ = '.';
    // Nine digits, then their trailing zeros cut; the point stops the cut.
    *p++ = static_cast<char>('0' + nanosecond / 100000000);
    // The first digit is out, which leaves four pairs: 123456789 gives 1, then 23, 45, 67 and 89.
    uint32_t rest = nanosecond % 100000000;
    p = put_digit_pair(p, rest / 1000000);
    rest %= 1000000;
    p = put_digit_pair(p, rest / 10000);
    rest %= 10000;
    p = put_digit_pair(p, rest / 100);
    p = put_digit_pair(p, rest % 100);
    while (p[-1] == '0') p--;
    *p = '\0';
    return static_cast<size_t>(p - out);
}

bool is_plain_timestamp(const uint8_t* b, uint32_t nanosecond)
{
    // The subtractions are unsigned, so a byte below its offset wraps to a huge number and fails
    // the test: 99 - 100u is far above 100. One comparison thus checks both ends of the range.
    return b[0] - 100u < 100 && b[1] - 100u < 100 && b[2] < 100 && b[3] < 100 && b[4] - 1u < 100 &&
           b[5] - 1u < 100 && b[6] - 1u < 100 && nanosecond <= MAX_NANOSECOND;
}

}  // namespace

size_t timestamp_text_put(const uint8_t* bytes, uint32_t nanosecond, char* out)
{
    if (is_plain_timestamp(bytes, nanosecond)) return put_timestamp(bytes, nanosecond, out);
    const date_fields f = date_fields_of(bytes);
    std::snprintf(out, VALUE_TEXT_SIZE, "%04d/%02d/%02d %02d:%02d:%02d.%09d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second, static_cast<int>(nanosecond));
    strip_trailing_zeros(out);
    return std::strlen(out);
}

size_t timestamp_text_of(const uint8_t* bytes, int32_t n, char* out)
{
    // Accepts 7 bytes or 11 to 13. Bytes after the fraction count towards the length but are not
    // read.
    if (n < DATE_BYTES || (n > DATE_BYTES && n < TIMESTAMP_FRACTION_END) || n > TIMESTAMP_MAX_BYTES) return 0;
    const uint32_t nanosecond = n > DATE_BYTES ? big_endian32(bytes + DATE_BYTES) : 0;
    if (nanosecond > MAX_NANOSECOND) return 0;
    return timestamp_text_put(bytes, nanosecond, out);
}

int value_set_timestamp(value* v, int year, int month, int day, int hour, int minute,
                        int second, int32_t nanosecond)
{
    char text[VALUE_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%09d", year, month, day,
                  hour, minute, second, nanosecond);
    strip_trailing_zeros(text);
    // value_set_text leaves the type at VAL_BYTES, so the calendar fields and VAL_TIMESTAMP must
    // follow it.
    value_set_text(v, text, static_cast<int32_t>(std::strlen(text)));
    value_set_calendar(v, VAL_TIMESTAMP, date_fields{year, month, day, hour, minute, second}, nanosecond);
    return RTN_OK;
}

int decode_timestamp_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    // Zero bytes mean NULL and must be caught before the length checks, which would report them as
    // a short buffer.
    if (n == 0) {
        value_set_null(v);
        return RTN_OK;
    }
    if (n > TIMESTAMP_MAX_BYTES || n < 0) return report("overflow buffer", RTN_OVERFLOW, n, site);
    if (n < DATE_BYTES || (n > DATE_BYTES && n < TIMESTAMP_FRACTION_END))
        return report("short buffer", RTN_FORMAT, n, site);
    const uint32_t nanosecond = n > DATE_BYTES ? big_endian32(bytes + DATE_BYTES) : 0;
    if (nanosecond > MAX_NANOSECOND) return report("invalid fraction", RTN_FORMAT, n, site);
    value_put_short_text(v, [&](char* out) { return timestamp_text_put(bytes, nanosecond, out); });
    // The text was stored without touching the type, which is given here. The fraction has been
    // checked by now, so it fits in int32_t.
    value_set_calendar(v, VAL_TIMESTAMP, date_fields_of(bytes), static_cast<int32_t>(nanosecond));
    return RTN_OK;
}
