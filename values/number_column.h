// NUMBER and FLOAT column values into values.
#pragma once

#include <cstdint>

#include "values/value.h"

// Decodes the n bytes of a NUMBER or FLOAT column into `v` (VAL_NUMBER; VAL_NULL for
// n = 0). A number that the numeric fields cannot hold (over 40 characters, over 18
// fraction digits) keeps its exact text, with only `real_value` and `sign` set. More than 49
// bytes, and the failures of number_to_text, write their message into site->message
// and return the failure code. The caller decides whether the run stores numbers at
// all and advances record->column_ct.
int decode_number_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v);

// The same text, length and type as decode_number_value, written straight into the
// value without the numeric fields: only `sign` is set, `high`, `low` and `fraction`
// are 0 and `real_value` is NaN until value_number_fields fills them. For the writers
// that print the text, which is all of them on the row path.
int decode_number_text_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v);

// Fills the numeric fields of a number value from its text, as decode_number_value
// would have: for a writer that needs them after decode_number_text_value. RTN_INVALID
// for a value that is no number or has no text.
int value_number_fields(value* v);
