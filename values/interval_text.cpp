/*
 * Turns the big-endian, biased fields of an interval into signed numbers and prints them as one
 * text with a single leading sign. Both decoders call check_length first, which settles NULL and
 * bad lengths, so the fixed byte offsets are read only when the whole form is present. The text is
 * built in a local buffer and then handed to the value through store.
 */
#include "values/interval_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/number_text.h"

namespace {

constexpr int64_t FIELD_BIAS = 0x80000000LL;  // added to the four-byte fields
constexpr int BYTE_BIAS = 60;                 // added to the one-byte fields

int64_t biased32(const uint8_t* b)
{
    // Each byte is widened before its shift; as a plain int, b[0] from 0x80 up would run into the
    // sign bit.
    const uint32_t raw = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                         static_cast<uint32_t>(b[2]) << 8 | b[3];
    // The subtraction is done in 64 bits to keep the sign: 80 00 00 02 gives 2, 7F FF FF FF gives
    // -1.
    return static_cast<int64_t>(raw) - FIELD_BIAS;
}

// The length checks shared by both kinds: an empty value becomes NULL (*done set);
// RTN_OK when the bytes can be decoded.
int check_length(const char* type_name, int32_t n, int whole, const value_site* site,
                 value* v, bool* done)
{
    *done = n == 0;
    if (*done) {
        value_set_null(v);
        return RTN_OK;
    }
    const char* what = nullptr;
    int code = RTN_OK;
    // The limit is shared by both kinds, so a year-month value of 6 to 11 bytes passes and its
    // decoder reads only the first five.
    if (n > INTERVAL_MAX_BYTES || n < 0) {
        what = "overflow buffer";
        code = RTN_OVERFLOW;
    } else if (n < whole) {
        what = "short buffer";
        code = RTN_FORMAT;
    }
    if (what != nullptr) {
        value_site_message(site, "ERROR: 内部処理エラー(e2c_parse_export_column() %s %s idx=%d length=%d)",
                           type_name, what, site ? site->offset : 0, n);
    }
    return code;
}

void store(value* v, const char* text)
{
    value_set_text(v, text, static_cast<int32_t>(std::strlen(text)));
}

}  // namespace

int decode_interval_year_month_value(const uint8_t* bytes, int32_t n, const value_site* site,
                                     value* v)
{
    bool done = false;
    const int rc = check_length("COL_INTERVAL_YEAR_MONTH", n, INTERVAL_YM_BYTES, site, v, &done);
    if (rc != RTN_OK || done) return rc;
    const int64_t years = biased32(bytes);
    const int months = bytes[4] - BYTE_BIAS;
    // Either field can carry the sign: 0 years and -6 months print as "-0-6".
    const bool negative = years < 0 || months < 0;
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld-%d", negative ? "-" : "",
                  static_cast<long long>(std::llabs(years)), std::abs(months));
    store(v, text);
    return RTN_OK;
}

int decode_interval_day_second_value(const uint8_t* bytes, int32_t n, const value_site* site,
                                     value* v)
{
    bool done = false;
    const int rc = check_length("COL_INTERVAL_DAY_SECOND", n, INTERVAL_DS_BYTES, site, v, &done);
    if (rc != RTN_OK || done) return rc;
    const int64_t days = biased32(bytes);
    const int hours = bytes[4] - BYTE_BIAS;
    const int minutes = bytes[5] - BYTE_BIAS;
    const int seconds = bytes[6] - BYTE_BIAS;
    const int64_t nanoseconds = biased32(bytes + 7);
    const bool negative = days < 0 || hours < 0 || minutes < 0 || seconds < 0 || nanoseconds < 0;
    char text[96];
    // The nine-digit padding keeps the fraction's place value: 5000000 nanoseconds print as
    // ".005000000", which cut_fraction_zeros shortens to ".005".
    std::snprintf(text, sizeof text, "%s%lld %d:%d:%d.%09lld", negative ? "-" : "",
                  static_cast<long long>(std::llabs(days)), std::abs(hours), std::abs(minutes),
                  std::abs(seconds), static_cast<long long>(std::llabs(nanoseconds)));
    cut_fraction_zeros(text);
    store(v, text);
    return RTN_OK;
}
