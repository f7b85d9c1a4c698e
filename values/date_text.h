// DATE column values into values, in the run's DATE_FORMAT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records.h"
#include "values/digit_pairs.h"
#include "values/value.h"

constexpr int DATE_BYTES = 7;  // century, year, month, day, hour+1, minute+1, second+1

// The calendar fields of the seven date bytes (also the head of every TIMESTAMP).
struct date_fields {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

// Reads the seven bytes; the year is (century - 100) * 100 + (year - 100), which also
// holds for dates before Christ (53 88 gives -4712). No range check on the fields.
date_fields date_fields_of(const uint8_t* bytes);

// Sets `type` and the calendar fields of a decoded DATE or TIMESTAMP.
void value_set_calendar(value* v, int32_t type, const date_fields& f, int32_t nanosecond);

// Formats the fields by date_format: 0 "%04d/%02d/%02d", 1 "%04d%02d%02d",
// 2 "%04d/%02d/%02d %02d:%02d:%02d", 3 the option's date_format_text applied to the six
// fields in order (any other date_format is read as 0). The custom text may only use
// integer conversions ("%d" with flags and a width of at most two digits) and "%%";
// anything else in it is copied as it stands. Always NUL-terminates within `size`;
// returns the length of the text.
size_t format_date_text(const option* opt, const date_fields& f, char* out, size_t size);

// The text format_date_text gives for the seven date bytes, written into `out` (room
// for VALUE_TEXT_SIZE bytes, NUL-terminated); returns its length. A sound date (years 0
// to 9999, fields of two digits) in a fixed format, or in the custom format the options
// start with, is written a digit pair at a time; any other goes through
// format_date_text.
size_t date_text_put(const option* opt, const uint8_t* bytes, char* out);

// Decodes the n bytes of a DATE column into `v`: VAL_DATETIME with the calendar fields
// and the formatted text for 7 bytes, VAL_NULL for fewer. More than 7 bytes write
// their message into site->message and return RTN_OVERFLOW. The caller advances
// record->column_ct.
int decode_date_value(const uint8_t* bytes, int32_t n, const option* opt,
                      const value_site* site, value* v);

namespace date_text {

// Each field of the seven bytes within two digits (the century and year bytes 100 to
// 199, so that the year is 0 to 9999 and its four digits are those two bytes' pairs).
inline bool is_plain_date(const uint8_t* b)
{
    return b[0] - 100u < 100 && b[1] - 100u < 100 && b[2] < 100 && b[3] < 100 && b[4] - 1u < 100 &&
           b[5] - 1u < 100 && b[6] - 1u < 100;
}

inline char* put_date_pairs(const uint8_t* b, char* p, bool slashes)
{
    p = put_digit_pair(p, b[0] - 100u);
    p = put_digit_pair(p, b[1] - 100u);
    if (slashes) *p++ = '/';
    p = put_digit_pair(p, b[2]);
    if (slashes) *p++ = '/';
    return put_digit_pair(p, b[3]);
}

inline char* put_clock_pairs(const uint8_t* b, char* p, bool hour_pair)
{
    const unsigned hour = b[4] - 1u;
    if (hour_pair || hour >= 10) {
        p = put_digit_pair(p, hour);
    } else {
        *p++ = static_cast<char>('0' + hour);
    }
    *p++ = ':';
    p = put_digit_pair(p, b[5] - 1u);
    *p++ = ':';
    return put_digit_pair(p, b[6] - 1u);
}

}  // namespace date_text

// The custom format the options start with, as a fixed form: the hour without its
// leading zero.
constexpr int DATE_CLOCK_HOUR = 3;

// The text date_text_put gives for a sound date (see there) in a fixed form: a
// DATE_FORMAT of 0 to 2 (any other as 0), or DATE_CLOCK_HOUR. Writes no NUL; returns
// the length, or 0 for a date that is not sound, which date_text_put then takes.
inline size_t date_text_put_fixed(const uint8_t* bytes, int form, char* out)
{
    using namespace date_text;
    if (!is_plain_date(bytes)) return 0;
    char* p = put_date_pairs(bytes, out, form != 1);
    if (form == 2 || form == DATE_CLOCK_HOUR) {
        *p++ = ' ';
        p = put_clock_pairs(bytes, p, form == 2);
    }
    return static_cast<size_t>(p - out);
}
