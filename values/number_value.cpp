// Decimal text to a number value.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/value.h"

namespace {

constexpr size_t LOW_DIGITS = 19;  // digits that always fit an unsigned 64-bit number

bool all_digits(const char* s, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Reads up to 20 decimal digits; a number beyond 64 bits saturates.
uint64_t read_digits(const char* s, size_t n)
{
    uint64_t result = 0;
    for (size_t i = 0; i < n; i++) {
        const auto digit = static_cast<uint64_t>(s[i] - '0');
        if (result > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        result = result * 10 + digit;
    }
    return result;
}

// The unsigned decimal read as a whole, which rounds correctly also beyond 64-bit
// integers and does not depend on the locale's decimal point.
double real_of(const char* digits, size_t digit_ct, const char* point, size_t fraction_digits)
{
    char plain[VALUE_NUMBER_TEXT_MAX + 2] = "0";  // the caller has checked the length
    size_t used = digit_ct > 0 ? 0 : 1;
    std::memcpy(plain + used, digits, digit_ct);
    used += digit_ct;
    if (point != nullptr && fraction_digits > 0) {
        std::memcpy(plain + used, point, fraction_digits + 1);
        used += fraction_digits + 1;
    }
    double result = 0;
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
    if (!all_digits(digits, digit_ct) ||
        (point != nullptr && !all_digits(point + 1, fraction_digits)))
        return RTN_INVALID;
    if (v->text == nullptr) return RTN_NOMEMORY;

    const size_t high_ct = digit_ct > LOW_DIGITS ? digit_ct - LOW_DIGITS : 0;
    v->sign = sign;
    v->high = read_digits(digits, high_ct);
    v->low = read_digits(digits + high_ct, digit_ct - high_ct);
    v->fraction = point != nullptr ? read_digits(point + 1, fraction_digits) : 0;

    // The digits stay as they were given; only a "+" is dropped.
    std::string text = sign < 0 ? "-" : "";
    text.append(digits, digit_ct);
    if (point != nullptr) text.append(point, fraction_digits + 1);
    std::memcpy(v->text, text.c_str(), text.size() + 1);
    v->length = static_cast<int32_t>(text.size());
    v->real_value = real_of(digits, digit_ct, point, fraction_digits) * sign;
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
