// The two decimal characters of every number from 0 to 99: NUMBER digits, dates and
// times are written a pair at a time, one copy each instead of a division and a
// remainder per character.
#pragma once

#include <array>
#include <cstring>

inline constexpr std::array<char, 200> DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; i++) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the two characters of n (0 to 99) and returns the place behind them.
inline char* put_digit_pair(char* out, unsigned n)
{
    std::memcpy(out, &DIGIT_PAIRS[2 * n], 2);
    return out + 2;
}
