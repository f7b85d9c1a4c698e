#include "values/decimal_text.h"

#include <cstring>

#include "values/digit_pairs.h"
#include "values/number_text.h"

namespace {

using namespace decimal_text;

constexpr unsigned EXP_ZERO = 0x80;

// The slow decoder has the failure messages; its text is taken as it stands.
int by_number_to_text(const uint8_t* bytes, int32_t n, char* out, const value_site* site)
{
    char text[NUMBER_TEXT_SIZE];
    const int rc = number_to_text(bytes, n, text, sizeof text, site);
    if (rc != RTN_OK) return rc;
    size_t length = std::strlen(text);
    if (length > DECIMAL_TEXT_MAX) length = DECIMAL_TEXT_MAX;  // cannot happen within 49 bytes
    std::memcpy(out, text, length);
    return static_cast<int>(length);
}

// The last pair of a fraction: without its trailing zero.
char* put_last_pair(char* p, unsigned pair)
{
    if (pair % 10 == 0) {
        *p++ = static_cast<char>('0' + pair / 10);
        return p;
    }
    return put_digit_pair(p, pair);
}

// Every shape, zeros and digits out of range too; apart from the common ones so that
// their path stays short.
[[gnu::noinline]] int put_general(const uint8_t* bytes, int32_t n, char* out, const value_site* site)
{
    const unsigned exponent = bytes[0];
    if (exponent == EXP_ZERO && (n == 1 || bytes[1] == 0)) {
        out[0] = '0';
        return 1;
    }
    const bool negative = exponent < EXP_ZERO;

    // The base-100 digits up to the end of the mantissa (a zero byte, the terminator of
    // a negative number, or the value's end).
    uint8_t digits[NUMBER_MAX_BYTES];
    int m = 0;
    for (int i = 1; i < n; i++) {
        const unsigned b = bytes[i];
        if (b == 0 || (negative && b == NEGATIVE_END)) break;
        const unsigned digit = negative ? 101u - b : b - 1u;  // out of range wraps above 99
        if (digit > 99) return by_number_to_text(bytes, n, out, site);
        digits[m++] = static_cast<uint8_t>(digit);
    }

    // Pairs in front of the point, and zero pairs after it before the first digit.
    int int_pairs = 0;
    int zero_pairs = 0;
    if (exponent >= EXP_POSITIVE) {
        int_pairs = static_cast<int>(exponent - EXP_POSITIVE);
    } else if (exponent >= EXP_ZERO) {
        // The zero exponent with digits is the smallest magnitude, 1E-130 to 1E-129.
        zero_pairs = static_cast<int>(EXP_POSITIVE - exponent);
    } else if (exponent >= EXP_NEGATIVE_SMALL) {
        zero_pairs = static_cast<int>(exponent - (EXP_NEGATIVE_SMALL - 1));
    } else {
        int_pairs = static_cast<int>((EXP_NEGATIVE_SMALL - 1) - exponent);
    }

    // The fraction is zero_pairs zeros and then the digits behind the integer pairs; its
    // trailing zeros go, down to one character.
    const int mantissa_fraction = m > int_pairs ? m - int_pairs : 0;
    const int fraction_pairs = zero_pairs + mantissa_fraction;
    int last = m - 1;  // the last non-zero digit of the fraction, in `digits`
    while (last >= int_pairs && digits[last] == 0) last--;
    const bool fraction_digit = last >= int_pairs;

    int first = 0;  // the first non-zero digit of the integer part
    const int int_digits = m < int_pairs ? m : int_pairs;
    while (first < int_digits && digits[first] == 0) first++;
    const bool zero_integer = first == int_digits;

    char* p = out;
    if (negative && !(zero_integer && fraction_pairs == 0)) *p++ = '-';
    if (zero_integer) {
        *p++ = '0';
    } else {
        p = put_first_pair(p, digits[first]);
        for (int k = first + 1; k < int_digits; k++) p = put_digit_pair(p, digits[k]);
        for (int k = int_digits; k < int_pairs; k++) p = put_digit_pair(p, 0);
    }
    if (fraction_pairs > 0) {
        *p++ = '.';
        if (!fraction_digit) {
            *p++ = '0';
        } else {
            for (int k = 0; k < zero_pairs; k++) p = put_digit_pair(p, 0);
            for (int k = int_pairs; k < last; k++) p = put_digit_pair(p, digits[k]);
            p = put_last_pair(p, digits[last]);
        }
    }
    return static_cast<int>(p - out);
}

}  // namespace

int number_text_put(const uint8_t* bytes, int32_t n, char* out, const value_site* site)
{
    if (bytes == nullptr || out == nullptr || n < 1 || n > NUMBER_MAX_BYTES) return RTN_INVALID;
    const int length = number_text_put_plain(bytes, n, out);
    return length > 0 ? length : put_general(bytes, n, out, site);
}
