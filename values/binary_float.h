// BINARY_FLOAT and BINARY_DOUBLE column values into values.
#pragma once

#include <cstdint>

#include "values/value.h"

// Decode Oracle's order-preserving IEEE 754 encodings (4 and 8 bytes) into VAL_NUMBER
// values whose text is the "%f" form with its trailing zeros cut (1.5 gives 1.5, 1.0
// gives "1."). Infinities and NaN give "Inf", "-Inf" and "NaN". n = 0 gives VAL_NULL.
// A longer value writes its message into site->message and returns RTN_OVERFLOW; a
// shorter one (not a whole number) returns RTN_FORMAT with its message. A text of more
// than 40 characters leaves "##ERROR##" in the value and still returns RTN_OK. The
// caller advances record->column_ct.
int decode_binary_float_value(const uint8_t* bytes, int32_t n, const value_site* site,
                              value* v);
int decode_binary_double_value(const uint8_t* bytes, int32_t n, const value_site* site,
                               value* v);
