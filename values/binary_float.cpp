#include "values/binary_float.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "values/number_text.h"

namespace {

constexpr size_t REAL_TEXT_SIZE = 400;  // "%f" of the largest double has 316 characters

// Undoes the order-preserving encoding: positive numbers carry the sign bit set,
// negative numbers are stored inverted. Returns the IEEE 754 bits.
uint64_t ieee_bits(const uint8_t* bytes, int width)
{
    uint8_t work[8];
    std::memcpy(work, bytes, static_cast<size_t>(width));
    if (work[0] >= 0x80) {
        work[0] = static_cast<uint8_t>(work[0] - 0x80);
    } else {
        for (int i = 0; i < width; i++) work[i] = static_cast<uint8_t>(~work[i]);
    }
    uint64_t bits = 0;
    for (int i = 0; i < width; i++) bits = bits << 8 | work[i];  // stored big-endian
    return bits;
}

bool reads_back(const char* text, double real, int width)
{
    double back = 0;
    std::from_chars(text, text + std::strlen(text), back);
    return width == 4 ? static_cast<float>(back) == static_cast<float>(real) : back == real;
}

// "%f" keeps six fraction digits; a number they cannot carry (1e-7, 1.2345678e-3) is
// printed with the fewest significant digits that read back as the same number.
void real_text(double real, int width, char* text, size_t size)
{
    std::snprintf(text, size, "%f", real);
    strip_trailing_zeros(text);
    for (int digits = 1; !reads_back(text, real, width) && digits <= 17; digits++) {
        std::snprintf(text, size, "%.*g", digits, real);
    }
}

void store_real(double real, int width, value* v)
{
    if (std::isnan(real)) {
        value_set_special_number(v, "NaN", real);
        return;
    }
    if (std::isinf(real)) {
        value_set_special_number(v, real < 0 ? "-Inf" : "Inf", real);
        return;
    }
    char text[REAL_TEXT_SIZE];
    real_text(real, width, text, sizeof text);
    value_set_number_text(v, text);
}

int check_length(int32_t n, int width, const char* type_name, const value_site* site)
{
    if (n > width || n < 0) {
        value_site_message(site,
                           "ERROR: 内部処理エラー(e2c_parse_export_column() overflow %s "
                           "idx=%d length=%d)",
                           type_name, site ? site->offset : 0, n);
        return RTN_OVERFLOW;
    }
    if (n < width) {
        value_site_message(site,
                           "ERROR: 内部処理エラー(e2c_parse_export_column() short %s "
                           "idx=%d length=%d)",
                           type_name, site ? site->offset : 0, n);
        return RTN_FORMAT;
    }
    return RTN_OK;
}

// Both widths: the length checks, then the number read back from its IEEE bits.
int decode_ieee(const uint8_t* bytes, int32_t n, int width, const char* type_name,
                const value_site* site, value* v)
{
    if (n == 0) {
        value_set_null(v);
        return RTN_OK;
    }
    const int rc = check_length(n, width, type_name, site);
    if (rc != RTN_OK) return rc;
    const uint64_t bits = ieee_bits(bytes, width);
    if (width == 4) {
        const auto single_bits = static_cast<uint32_t>(bits);
        float single;
        std::memcpy(&single, &single_bits, sizeof single);
        store_real(single, 4, v);
    } else {
        double real;
        std::memcpy(&real, &bits, sizeof real);
        store_real(real, 8, v);
    }
    return RTN_OK;
}

}  // namespace

int decode_binary_float_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    return decode_ieee(bytes, n, 4, "BINARY_FLOAT", site, v);
}

int decode_binary_double_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v)
{
    return decode_ieee(bytes, n, 8, "BINARY_DOUBLE", site, v);
}
