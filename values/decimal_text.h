// Oracle NUMBER bytes straight to their decimal text, in one pass over the digits.
#pragma once

#include <cstdint>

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
