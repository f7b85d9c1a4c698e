#include "values/date_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "values/digit_pairs.h"

using namespace date_text;

namespace {

constexpr int DATE_FIELDS = 6;

// Copies one "%[flags][width]d" conversion starting at format[0] == '%' into `conversion`;
// returns its length in the format, or 0 when it is not such a conversion.
size_t integer_conversion(const char* format, char* conversion, size_t conversion_size)
{
    size_t i = 1;
    while (format[i] != '\0' && std::strchr("-0+ ", format[i]) != nullptr && i < 5) i++;
    size_t width = 0;
    while (format[i] >= '0' && format[i] <= '9' && width < 2) {
        i++;
        width++;
    }
    if (format[i] != 'd' || i + 2 > conversion_size) return 0;
    std::memcpy(conversion, format, i + 1);
    conversion[i + 1] = '\0';
    return i + 1;
}

// A printf-like formatter that takes only integer conversions, so that a format text
// from the settings can never read arguments it was not given.
void format_integers(const char* format, const int* args, int arg_ct, char* out, size_t size)
{
    size_t used = 0;
    int next = 0;
    if (size == 0) return;
    out[0] = '\0';
    for (const char* p = format; *p != '\0' && used + 1 < size;) {
        char conversion[12];
        size_t taken = 0;
        if (p[0] == '%' && p[1] == '%') {
            out[used++] = '%';
            p += 2;
            continue;
        }
        if (p[0] == '%' && next < arg_ct) taken = integer_conversion(p, conversion, sizeof conversion);
        if (taken == 0) {
            out[used++] = *p++;
            continue;
        }
        const int written = std::snprintf(out + used, size - used, conversion, args[next++]);
        if (written < 0) break;
        used += static_cast<size_t>(written) < size - used ? static_cast<size_t>(written)
                                                           : size - used - 1;
        p += taken;
    }
    out[used] = '\0';
}

// Appends n as "%0<width>d" would print it (the sign counts in the width), without
// printf's cost on the row path.
char* put_padded(char* out, int n, int width)
{
    if (width == 2 && n >= 0 && n < 100) {  // months, days and clock fields of sound dates
        *out++ = static_cast<char>('0' + n / 10);
        *out++ = static_cast<char>('0' + n % 10);
        return out;
    }
    unsigned magnitude = n < 0 ? 0U - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    char digits[12];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) {
        *out++ = '-';
        width--;
    }
    for (int pad = width - k; pad > 0; pad--) *out++ = '0';
    while (k > 0) *out++ = digits[--k];
    return out;
}

// The fixed formats: year, month and day, and with `clock` the time, joined by `date_sep`.
size_t put_fixed_date(const date_fields& f, const char* date_sep, bool clock, char* out, size_t size)
{
    char text[96];  // six fields of at most 11 characters and their separators
    char* p = put_padded(text, f.year, 4);
    for (const char* s = date_sep; *s != '\0'; s++) *p++ = *s;
    p = put_padded(p, f.month, 2);
    for (const char* s = date_sep; *s != '\0'; s++) *p++ = *s;
    p = put_padded(p, f.day, 2);
    if (clock) {
        *p++ = ' ';
        p = put_padded(p, f.hour, 2);
        *p++ = ':';
        p = put_padded(p, f.minute, 2);
        *p++ = ':';
        p = put_padded(p, f.second, 2);
    }
    if (size == 0) return 0;
    const size_t n = std::min(static_cast<size_t>(p - text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
    return n;
}

// The custom format text the options start with: the hour without its leading zero.
constexpr char CLOCK_HOUR_FORMAT[] = "%04d/%02d/%02d %d:%02d:%02d";

}  // namespace

size_t date_text_put(const option* opt, const uint8_t* bytes, char* out)
{
    const int format = opt->date_format;
    const bool clock_hour = format == 3 && std::strcmp(opt->date_format_text, CLOCK_HOUR_FORMAT) == 0;
    if (!is_plain_date(bytes) || (format == 3 && !clock_hour))
        return format_date_text(opt, date_fields_of(bytes), out, VALUE_TEXT_SIZE);
    const size_t n = date_text_put_fixed(bytes, format, out);  // DATE_CLOCK_HOUR is format 3
    out[n] = '\0';
    return n;
}

date_fields date_fields_of(const uint8_t* bytes)
{
    date_fields f;
    f.year = (bytes[0] - 100) * 100 + (bytes[1] - 100);
    f.month = bytes[2];
    f.day = bytes[3];
    f.hour = bytes[4] - 1;
    f.minute = bytes[5] - 1;
    f.second = bytes[6] - 1;
    return f;
}

size_t format_date_text(const option* opt, const date_fields& f, char* out, size_t size)
{
    switch (opt->date_format) {
    case 1:
        return put_fixed_date(f, "", false, out, size);
    case 2:
        return put_fixed_date(f, "/", true, out, size);
    case 3: {
        const int args[DATE_FIELDS] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
        format_integers(opt->date_format_text, args, DATE_FIELDS, out, size);
        return size == 0 ? 0 : std::strlen(out);
    }
    default:
        return put_fixed_date(f, "/", false, out, size);
    }
}

int decode_date_value(const uint8_t* bytes, int32_t n, const option* opt,
                      const value_site* site, value* v)
{
    if (n < DATE_BYTES) {
        value_set_null(v);
        return RTN_OK;
    }
    if (n > DATE_BYTES) {
        value_site_message(site,
                           "ERROR: 内部処理エラー(e2c_parse_export_column() COL_DATE overflow "
                           "buffer idx=%d length=%d)",
                           site ? site->offset : 0, n);
        return RTN_OVERFLOW;
    }
    value_put_short_text(v, [&](char* out) { return date_text_put(opt, bytes, out); });
    // The fields as date_fields_of gives them, set here without the calls (a date a row).
    v->type = VAL_DATETIME;
    v->year = static_cast<int16_t>((bytes[0] - 100) * 100 + (bytes[1] - 100));
    v->month = static_cast<int16_t>(bytes[2]);
    v->day = static_cast<int16_t>(bytes[3]);
    v->hour = static_cast<int16_t>(bytes[4] - 1);
    v->minute = static_cast<int16_t>(bytes[5] - 1);
    v->second = static_cast<int16_t>(bytes[6] - 1);
    v->nanosecond = 0;
    return RTN_OK;
}

void value_set_calendar(value* v, int32_t type, const date_fields& f, int32_t nanosecond)
{
    v->type = type;
    v->year = static_cast<int16_t>(f.year);
    v->month = static_cast<int16_t>(f.month);
    v->day = static_cast<int16_t>(f.day);
    v->hour = static_cast<int16_t>(f.hour);
    v->minute = static_cast<int16_t>(f.minute);
    v->second = static_cast<int16_t>(f.second);
    v->nanosecond = nanosecond;
}
