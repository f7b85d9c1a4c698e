// NUMBER and FLOAT column values into values.
#pragma once

#include <cstdint>

#include "values/value.h"

// Decodes the n bytes of a NUMBER or FLOAT column into `v` (VAL_NUMBER; VAL_NULL for
// n = 0). A number that the value cannot hold (over 40 characters, over 18 fraction
// digits) leaves "##ERROR##" in the value and still returns RTN_OK. More than 49
// bytes, and the failures of number_to_text, write their message into site->message
// and return the failure code. The caller decides whether the run stores numbers at
// all and advances record->column_ct.
int decode_number_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v);
