// Decimal text to a number value.
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "values/value.h"

namespace {

constexpr size_t LOW_DIGITS = 19;  // digits that always fit an unsigned 64-bit number

// Reads up to 20 decimal digits in one pass with their check; a number beyond 64 bits
// saturates. False when a byte is no digit.
bool read_digits(const char* s, size_t n, uint64_t* result)
{
    uint64_t value = 0;
    for (size_t i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        const auto digit = static_cast<uint64_t>(s[i] - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    *result = value;
    return true;
}

constexpr uint64_t EXACT_LIMIT = uint64_t{1} << 53;  // every integer below it is an exact double
constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
constexpr auto INTEGER_POWERS = [] {
    std::array<uint64_t, VALUE_FRACTION_MAX + 1> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();
// EXACT_LIMIT / 10^k: an integer part below it keeps its digits with k fraction digits
// below EXACT_LIMIT.
constexpr auto LOW_LIMITS = [] {
    std::array<uint64_t, VALUE_FRACTION_MAX + 1> limits{};
    for (size_t k = 0; k < limits.size(); k++) limits[k] = EXACT_LIMIT / INTEGER_POWERS[k];
    return limits;
}();

// The number low.fraction (fraction_digits digits, at most 18) when its digits form an
// integer below 2^53: that integer and the power of ten are exact doubles, so one
// division rounds correctly, as reading the whole text would. Most column values take
// this way; false for the others.
bool exact_real_of(uint64_t low, uint64_t fraction, size_t fraction_digits, double* result)
{
    if (fraction >= EXACT_LIMIT || low >= LOW_LIMITS[fraction_digits]) return false;
    *result = static_cast<double>(low * INTEGER_POWERS[fraction_digits] + fraction) /
              POWERS_OF_TEN[fraction_digits];
    return true;
}

// The unsigned decimal read as a whole, which rounds correctly also beyond 64-bit
// integers and does not depend on the locale's decimal point.
double real_of(const char* digits, size_t digit_ct, const char* point, size_t fraction_digits)
{
    double result = 0;
    char plain[VALUE_NUMBER_TEXT_MAX + 2] = "0";  // the caller has checked the length
    size_t used = digit_ct > 0 ? 0 : 1;
    std::memcpy(plain + used, digits, digit_ct);
    used += digit_ct;
    if (point != nullptr && fraction_digits > 0) {
        std::memcpy(plain + used, point, fraction_digits + 1);
        used += fraction_digits + 1;
    }
    std::from_chars(plain, plain + used, result);
    return result;
}

}  // namespace

int value_set_number(value* v, const char* decimal_text)
{
    v->sign = 1;
    v->high = v->low = v->fraction = 0;
    // Until the parse succeeds the value reads as a failed one; a length left from an
    // earlier text would no longer match the text.
    if (v->text != nullptr) std::strcpy(v->text, VALUE_ERROR_TEXT);
    v->length = -1;

    const size_t total = std::strlen(decimal_text);
    if (total > VALUE_NUMBER_TEXT_MAX) return RTN_OVERFLOW;
    const char* point = std::strchr(decimal_text, '.');
    const size_t int_end = point != nullptr ? static_cast<size_t>(point - decimal_text) : total;
    const size_t fraction_digits = point != nullptr ? total - int_end - 1 : 0;
    if (fraction_digits > VALUE_FRACTION_MAX) return RTN_OVERFLOW;

    const char* digits = decimal_text;
    size_t digit_ct = int_end;
    int8_t sign = 1;
    if (digit_ct > 0 && (digits[0] == '+' || digits[0] == '-')) {
        sign = digits[0] == '-' ? -1 : 1;
        digits++;
        digit_ct--;
    }
    const size_t high_ct = digit_ct > LOW_DIGITS ? digit_ct - LOW_DIGITS : 0;
    uint64_t high = 0, low = 0, fraction = 0;
    if (!read_digits(digits, high_ct, &high) || !read_digits(digits + high_ct, digit_ct - high_ct, &low) ||
        (point != nullptr && !read_digits(point + 1, fraction_digits, &fraction)))
        return RTN_INVALID;
    if (v->text == nullptr) return RTN_NOMEMORY;

    v->sign = sign;
    v->high = high;
    v->low = low;
    v->fraction = fraction;

    // The digits stay as they were given; only a "+" is dropped.
    char* out = v->text;
    if (sign < 0) *out++ = '-';
    std::memcpy(out, digits, digit_ct);
    out += digit_ct;
    if (point != nullptr) {
        std::memcpy(out, point, fraction_digits + 1);
        out += fraction_digits + 1;
    }
    *out = '\0';
    v->length = static_cast<int32_t>(out - v->text);
    double real = 0;
    if (high != 0 || !exact_real_of(low, fraction, fraction_digits, &real)) {
        real = real_of(digits, digit_ct, point, fraction_digits);
    }
    v->real_value = real * sign;
    v->type = VAL_NUMBER;
    return RTN_OK;
}

int value_set_number_text(value* v, const char* decimal_text)
{
    int rc = value_set_number(v, decimal_text);
    if (rc == RTN_OK || rc == RTN_NOMEMORY) return rc;
    const size_t n = std::strlen(decimal_text);
    rc = value_set_text(v, decimal_text, static_cast<int32_t>(n));
    if (rc != RTN_OK) return rc;
    v->type = VAL_NUMBER;
    v->sign = decimal_text[0] == '-' ? -1 : 1;
    v->high = v->low = v->fraction = 0;
    double real = 0;
    std::from_chars(decimal_text, decimal_text + n, real);
    v->real_value = real;
    return RTN_OK;
}
