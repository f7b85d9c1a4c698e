// INTERVAL YEAR TO MONTH and INTERVAL DAY TO SECOND column values into values.
#pragma once

#include <cstdint>

#include "values/value.h"

constexpr int INTERVAL_MAX_BYTES = 11;
constexpr int INTERVAL_YM_BYTES = 5;   // years + 0x80000000 (big-endian), months + 60
constexpr int INTERVAL_DS_BYTES = 11;  // days + 0x80000000, hours, minutes, seconds + 60,
                                       // nanoseconds + 0x80000000

// Decode into VAL_BYTES texts: "Y-M" (1-2 for one year and two months) and
// "D H:M:S.F" with the fraction's trailing zeros cut down to one digit (1 2:3:4.5,
// 3 0:0:0.0, 0 5:0:0.0). A negative interval shows one leading "-" and the magnitudes
// (-1-6, -2 3:0:0.0). n = 0 gives VAL_NULL. Failures write their message into
// site->message: RTN_OVERFLOW for 12 bytes or more, RTN_FORMAT for a value shorter
// than its whole form. The caller advances record->column_ct.
int decode_interval_year_month_value(const uint8_t* bytes, int32_t n, const value_site* site,
                                     value* v);
int decode_interval_day_second_value(const uint8_t* bytes, int32_t n, const value_site* site,
                                     value* v);
