/*
 * Overwrites a stored date in place with the fill date or a random one; other methods and values
 * shorter than seven bytes stay untouched.
 */
#include "mask/mask_algorithms.h"

namespace {

constexpr size_t DATE_SIZE = 7;  // century, year, month, day, hour+1, minute+1, second+1

}  // namespace

void mask_datetime(const mask_settings& ms, int method, uint8_t* bytes, size_t n, mask_random* rng)
{
    if (n < DATE_SIZE) return;
    int year;
    int month;
    int day;
    if (method == MASK_FILL) {
        year = ms.fill_year;
        month = ms.fill_month;
        day = ms.fill_day;
        bytes[4] = bytes[5] = bytes[6] = 1;  // 00:00:00
    } else if (method == MASK_RANDOM) {
        year = 1970 + mask_random_below(rng, 67);
        month = 1 + mask_random_below(rng, 12);
        // Up to 28, a day exists in every month.
        day = 1 + mask_random_below(rng, 28);
    } else {
        return;
    }
    // Both halves of the year carry an offset of 100: 2024 is stored as 120, 124.
    bytes[0] = static_cast<uint8_t>(year / 100 + 100);
    bytes[1] = static_cast<uint8_t>(year % 100 + 100);
    bytes[2] = static_cast<uint8_t>(month);
    bytes[3] = static_cast<uint8_t>(day);
}
