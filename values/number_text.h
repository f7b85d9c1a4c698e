// Oracle NUMBER bytes to decimal text, and the text clean-ups shared by the decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/value.h"

constexpr int NUMBER_MAX_BYTES = 49;       // longest NUMBER value decoded
constexpr int NUMBER_INT_DIGITS = 126;     // integer digits of Oracle's largest NUMBER (below 1E126)
constexpr size_t NUMBER_TEXT_SIZE = 320;   // room for any text number_to_text produces

// Decodes an Oracle NUMBER of n bytes (1 to 49: exponent byte, then base-100 digits)
// into decimal text in `out` (at least NUMBER_TEXT_SIZE bytes), normalized: no leading
// zeros, no trailing fraction zeros, every digit of Oracle's range (1E-130 to below
// 1E126) written out. Failures write their message into site->message: RTN_FORMAT for a
// digit byte outside Oracle's range, RTN_INVALID for a length outside 1 to 49 or a short
// output buffer.
int number_to_text(const uint8_t* bytes, int32_t n, char* out, size_t out_size,
                   const value_site* site);

// In place: strips leading zeros of the integer part (a zero in front of the point
// stays) and trailing zeros of the fraction down to its first digit. A negative zero
// ("-0", or a bare "-") becomes "0". The text never grows.
void number_text_normalize(char* text);

// In place: cuts the trailing zeros after the first "." down to one fraction digit.
void cut_fraction_zeros(char* text);

// In place: cuts the trailing "0" characters, unless the text is all zeros.
void strip_trailing_zeros(char* text);
