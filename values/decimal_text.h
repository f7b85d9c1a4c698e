// Oracle NUMBER bytes straight to their decimal text, in one pass over the digits.
#pragma once

#include <cstdint>

#include "values/digit_pairs.h"
#include "values/value.h"

// The longest text number_text_put writes: a sign, "0.", then 64 zero pairs and 48
// digit pairs after the point (an integer has at most 126 digits).
constexpr int DECIMAL_TEXT_MAX = 227;

// Writes the text number_to_text gives for the n bytes (1 to 49) into `out` (room for
// DECIMAL_TEXT_MAX bytes, no NUL written) and returns its length; a failure returns
// number_to_text's code with its message in site->message. Sound values are written
// pair by pair from the digit-pair table; a digit outside Oracle's range is left to
// number_to_text, so that every text and message stays the same.
int number_text_put(const uint8_t* bytes, int32_t n, char* out, const value_site* site);

namespace decimal_text {

constexpr unsigned EXP_POSITIVE = 0xC0;        // positive, at least one pair in front of the point
constexpr unsigned EXP_NEGATIVE_SMALL = 0x40;  // negative, below 0.01 from here up
constexpr unsigned NEGATIVE_END = 102;         // terminator of a negative mantissa

// The first pair of a number: without its leading zero.
inline char* put_first_pair(char* p, unsigned pair)
{
    if (pair < 10) {
        *p++ = static_cast<char>('0' + pair);
        return p;
    }
    return put_digit_pair(p, pair);
}

// A mantissa byte's digit; above 99 for the terminators and for bytes out of range.
template <bool negative>
inline unsigned digit_of(uint8_t b)
{
    return negative ? 101u - b : b - 1u;
}

template <bool negative>
inline bool ends_mantissa(uint8_t b)
{
    return b == 0 || (negative && b == NEGATIVE_END);
}

// The common shapes, written as the digits are read: a nonzero number whose first
// integer pair is not zero and whose last fraction pair is not zero. Returns -1 for any
// other shape, which the general walk then takes from the start.
template <bool negative>
inline int put_plain(const uint8_t* bytes, int32_t n, int int_pairs, char* out)
{
    const uint8_t* b = bytes + 1;
    const uint8_t* const end = bytes + n;
    char* p = out;
    if (negative) *p++ = '-';
    if (int_pairs > 0) {
        if (b == end) return -1;
        const unsigned first = digit_of<negative>(*b);
        if (first == 0 || first > 99) return -1;  // a leading zero pair, the terminator, a bad byte
        p = put_first_pair(p, first);
        int k = 1;
        for (++b; k < int_pairs && b < end; ++b, ++k) {
            const unsigned digit = digit_of<negative>(*b);
            if (digit > 99) {
                if (!ends_mantissa<negative>(*b)) return -1;
                break;
            }
            p = put_digit_pair(p, digit);
        }
        if (k < int_pairs) {
            for (; k < int_pairs; k++) p = put_digit_pair(p, 0);
            return static_cast<int>(p - out);
        }
        if (b == end || ends_mantissa<negative>(*b)) return static_cast<int>(p - out);
    } else {
        if (b == end || ends_mantissa<negative>(*b)) return -1;
        *p++ = '0';
    }
    *p++ = '.';
    unsigned last = 0;
    for (; b < end; ++b) {
        const unsigned digit = digit_of<negative>(*b);
        if (digit > 99) {
            if (!ends_mantissa<negative>(*b)) return -1;
            break;
        }
        p = put_digit_pair(p, digit);
        last = digit;
    }
    if (last == 0) return -1;  // a zero last pair: its zeros are cut by the general walk
    if (last % 10 == 0) p--;
    return static_cast<int>(p - out);
}

}  // namespace decimal_text

// number_text_put for the common shapes only, inline for loops that write many: the
// text's length, or 0 or less for a number number_text_put must take (n from 1 to
// NUMBER_MAX_BYTES).
inline int number_text_put_plain(const uint8_t* bytes, int32_t n, char* out)
{
    using namespace decimal_text;
    const unsigned exponent = bytes[0];
    if (exponent >= EXP_POSITIVE) return put_plain<false>(bytes, n, static_cast<int>(exponent - EXP_POSITIVE), out);
    if (exponent < EXP_NEGATIVE_SMALL) {
        return put_plain<true>(bytes, n, static_cast<int>((EXP_NEGATIVE_SMALL - 1) - exponent), out);
    }
    return -1;
}
