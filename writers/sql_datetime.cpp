/*
 * Turns the calendar fields of a DATE or TIMESTAMP value into a conversion call that the database
 * evaluates when the script is loaded. The two entry points choose a layout by dialect, format the
 * fields and pass the text with its format mask to append_call, which adds to the caller's string.
 * Text and mask must change together, because the database parses one by the other. A dialect that
 * is neither PostgreSQL nor MySQL gets the Oracle form.
 */
#include "writers/sql_datetime.h"

#include <cstdio>

#include "values/number_text.h"

namespace {

constexpr size_t STAMP_SIZE = 80;  // the longest date text with its fraction fits easily

std::string format_date(const value& v)
{
    char text[STAMP_SIZE];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", v.year, v.month, v.day);
    return text;
}

// `gap` separates the date from the time: MySQL's timestamp form takes two blanks.
std::string format_date_time(const value& v, const char* gap)
{
    char text[STAMP_SIZE];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d%s%02d:%02d:%02d", v.year, v.month, v.day, gap,
                  v.hour, v.minute, v.second);
    return text;
}

// Nothing is escaped here, so text and format must hold no single quote; the callers pass
// formatted numbers and fixed masks. A result reads TO_DATE('2024/03/05','YYYY/MM/DD').
void append_call(const char* function, const std::string& text, const char* format, std::string& out)
{
    out += function;
    out += "('";
    out += text;
    out += "','";
    out += format;
    out += "')";
}

// Cuts rather than rounds: 1999 ns gives 1, and 999 ns gives 0, which selects the whole-second
// form. A value outside 1 to 999999999 also counts as no fraction, so the result fits six digits.
int microseconds(const value& v)
{
    return v.nanosecond > 0 && v.nanosecond <= 999999999 ? v.nanosecond / 1000 : 0;
}

std::string with_microseconds(std::string text, int micro)
{
    char fraction[16];
    // The zero padding keeps the place value: 1500 microseconds must read .001500, not .1500.
    std::snprintf(fraction, sizeof fraction, ".%06d", micro);
    return text + fraction;
}

void oracle_timestamp(const value& v, std::string& out)
{
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09d", v.nanosecond);
    std::string text = format_date_time(v, " ") + fraction;
    strip_trailing_zeros(text.data());
    // The zeros are cut through a raw pointer, which cannot change the string's size; measuring to
    // the first NUL keeps leftover bytes out of the script. 120000000 ns ends as .12.
    text.resize(std::char_traits<char>::length(text.c_str()));
    append_call("TO_TIMESTAMP", text, "YYYY/MM/DD HH24:MI:SS.FF", out);
}

}  // namespace

void sql_append_date(int dialect, int date_format, const value& v, std::string& out)
{
    // A load script that dropped the time of day would lose data: only a midnight date
    // takes the date-only form that the run's date format asks for.
    bool midnight = v.hour == 0 && v.minute == 0 && v.second == 0;
    bool with_time = date_format == 2 || !midnight;
    if (dialect == SQL_POSTGRESQL) {
        if (with_time) {
            append_call("TO_TIMESTAMP", format_date_time(v, " "), "YYYY/MM/DD HH24:MI:SS", out);
        } else {
            append_call("TO_DATE", format_date(v), "YYYY/MM/DD", out);
        }
    } else if (dialect == SQL_MYSQL) {
        if (with_time) {
            append_call("DATE_FORMAT", format_date_time(v, " "), "%Y/%m/%d %T", out);
        } else {
            append_call("DATE_FORMAT", format_date(v), "%Y/%m/%d", out);
        }
    } else {
        append_call("TO_DATE", format_date_time(v, " "), "YYYY/MM/DD HH24:MI:SS", out);
    }
}

void sql_append_timestamp(int dialect, const value& v, std::string& out)
{
    int micro = microseconds(v);
    if (dialect == SQL_POSTGRESQL) {
        std::string text = format_date_time(v, " ");
        if (micro == 0) {
            append_call("TO_TIMESTAMP", text, "YYYY/MM/DD HH24:MI:SS", out);
        } else {
            append_call("TO_TIMESTAMP", with_microseconds(text, micro), "YYYY/MM/DD HH24:MI:SS.US", out);
        }
    } else if (dialect == SQL_MYSQL) {
        std::string text = format_date_time(v, "  ");
        if (micro == 0) {
            append_call("DATE_FORMAT", text, "%Y/%m/%d %H:%i:%s", out);
        } else {
            append_call("DATE_FORMAT", with_microseconds(text, micro), "%Y/%m/%d %H:%i:%s.%f", out);
        }
    } else {
        oracle_timestamp(v, out);
    }
}
