/*
 * Turns a date given as text into year, month and day, accepting only real calendar dates from
 * year 1000 to 9999. Eight digits and nothing else are split by position; any other text is read
 * as runs of digits, the first three being year, month and day. The outputs are written only on
 * success.
 */
#include <string>
#include <vector>

#include "mask/mask_arguments.h"

namespace {

bool all_digits(const std::string& s)
{
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return !s.empty();
}

int days_in_month(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The runs of digits of the text as numbers; false for a run of more than 31 digits.
// Values beyond any calendar field are capped, which keeps them invalid.
bool digit_runs(const std::string& s, std::vector<long>* numbers)
{
    for (size_t i = 0; i < s.size();) {
        if (s[i] < '0' || s[i] > '9') {
            ++i;
            continue;
        }
        size_t start = i;
        long v = 0;
        // Above 99999 the number stops growing, so a long run cannot overflow: "1234567" stays at
        // 123456.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v > 99999 ? v : v * 10 + (s[i] - '0');
        if (i - start > 31) return false;
        numbers->push_back(v);
    }
    return true;
}

}  // namespace

bool mask_parse_date(const std::string& value, int* year, int* month, int* day)
{
    long y;
    long m;
    long d;
    // "20240229" is cut into 2024, 02 and 29; "2024/2/29 10:00" gives the same date below, its
    // time ignored.
    if (value.size() == 8 && all_digits(value)) {
        y = std::stol(value.substr(0, 4));
        m = std::stol(value.substr(4, 2));
        d = std::stol(value.substr(6, 2));
    } else {
        std::vector<long> numbers;
        if (!digit_runs(value, &numbers) || numbers.size() < 3) return false;
        y = numbers[0];
        m = numbers[1];
        d = numbers[2];
    }
    // The month is tested first, as days_in_month() indexes its table with it.
    if (y < 1000 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(static_cast<int>(y), static_cast<int>(m))) {
        return false;
    }
    *year = static_cast<int>(y);
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
    return true;
}
