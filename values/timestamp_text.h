// TIMESTAMP column values (all three kinds) into values.
#pragma once

#include <cstdint>

#include "values/value.h"

constexpr int TIMESTAMP_MAX_BYTES = 13;  // seven date bytes, four fraction bytes, zone
constexpr int TIMESTAMP_FRACTION_END = 11;

// The text value_set_timestamp gives for the seven date bytes and the nanoseconds
// (at most 999999999), written into `out` (room for VALUE_TEXT_SIZE bytes,
// NUL-terminated); returns its length. A sound date and time (years 0 to 9999, fields
// of two digits) is written a digit pair at a time; any other through printf.
size_t timestamp_text_put(const uint8_t* bytes, uint32_t nanosecond, char* out);

// The text decode_timestamp_value gives for n bytes (1 to TIMESTAMP_MAX_BYTES), written
// into `out` (room for VALUE_TEXT_SIZE bytes): its length, or 0 for bytes it refuses.
size_t timestamp_text_of(const uint8_t* bytes, int32_t n, char* out);

// Decodes the n bytes of a TIMESTAMP, TIMESTAMP WITH TIME ZONE or TIMESTAMP WITH LOCAL
// TIME ZONE column into `v` (VAL_TIMESTAMP by value_set_timestamp; VAL_NULL for n = 0).
// The date and time are shown as stored, without zone. Failures write their message
// into site->message: RTN_OVERFLOW above 13 bytes; RTN_FORMAT for 1 to 6 or 8 to 10
// bytes (no whole date or fraction) and for a fraction above 999999999 nanoseconds.
// The caller advances record->column_ct.
int decode_timestamp_value(const uint8_t* bytes, int32_t n, const value_site* site, value* v);
