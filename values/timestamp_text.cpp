#include "values/timestamp_text.h"

#include <cstdio>
#include <cstring>

#include "values/date_text.h"
#include "values/number_text.h"

namespace {

constexpr uint32_t MAX_NANOSECOND = 999999999;

uint32_t big_endian32(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
}

int report(const char* what, int code, int32_t n, const value_site* site)
{
    value_site_message(site,
                       "ERROR: 内部処理エラー(e2c_parse_export_column() "
                       "COL_TIMESTAMP/COL_TIMESTAMP_TZ/COL_TIMESTAMP_LOCAL_TZ %s idx=%d "
                       "length=%d)",
                       what, site ? site->offset : 0, n);
    return code;
}

}  // namespace

int value_set_timestamp(value* v, int year, int month, int day, int hour, int minute,
                        int second, int32_t nanosecond)
{
    char text[VALUE_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%09d", year, month, day,
                  hour, minute, second, nanosecond);
    strip_trailing_zeros(text);
    value_set_text(v, text, static_cast<int32_t>(std::strlen(text)));
    v->type = VAL_TIMESTAMP;
    v->year = static_cast<int16_t>(year);
    v->month = static_cast<int16_t>(month);
    v->day = static_cast<int16_t>(day);
    v->hour = static_cast<int16_t>(hour);
    v->minute = static_cast<int16_t>(minute);
    v->second = static_cast<int16_t>(second);
    v->nanosecond = nanosecond;
    return RTN_OK;
}

int decode_timestamp_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    if (n == 0) {
        value_set_null(v);
        return RTN_OK;
    }
    if (n > TIMESTAMP_MAX_BYTES || n < 0) return report("overflow buffer", RTN_OVERFLOW, n, site);
    if (n < DATE_BYTES || (n > DATE_BYTES && n < TIMESTAMP_FRACTION_END))
        return report("short buffer", RTN_FORMAT, n, site);
    const uint32_t nanosecond = n > DATE_BYTES ? big_endian32(bytes + DATE_BYTES) : 0;
    if (nanosecond > MAX_NANOSECOND) return report("invalid fraction", RTN_FORMAT, n, site);
    const date_fields f = date_fields_of(bytes);
    return value_set_timestamp(v, f.year, f.month, f.day, f.hour, f.minute, f.second,
                               static_cast<int32_t>(nanosecond));
}
