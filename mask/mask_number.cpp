#include <cstring>

#include "mask/mask_algorithms.h"

namespace {

constexpr uint8_t NUMBER_ZERO = 0x80;
constexpr uint8_t NEGATIVE_END = 0x66;  // ends a negative NUMBER of fewer than 20 digit pairs
constexpr size_t MAX_PAIRS = 20;

// Where the base-100 digit pairs of a NUMBER lie: bytes [1, end).
struct number_layout {
    bool negative;
    size_t end;
    bool add_end;  // a negative value that lacks its end byte gets it in its last byte
};

bool layout_of(const uint8_t* b, size_t n, number_layout* out)
{
    if (n < 2 || b[0] == NUMBER_ZERO) return false;
    if (n == 2 && b[0] == 0xFF && b[1] == 0x65) return false;  // positive infinity
    out->negative = b[0] < NUMBER_ZERO;
    out->end = n;
    out->add_end = false;
    if (out->negative) {
        if (b[n - 1] == NEGATIVE_END) {
            out->end = n - 1;
        } else if (n - 1 < MAX_PAIRS) {
            // Only a value of 20 pairs goes without its end byte: a shorter one is made
            // canonical by giving up its last pair for the end byte.
            out->end = n - 1;
            out->add_end = true;
        }
    }
    return out->end > 1;
}

int digit_of(bool negative, uint8_t byte) { return negative ? 101 - byte : byte - 1; }

uint8_t byte_of(bool negative, int digit) { return static_cast<uint8_t>(negative ? 101 - digit : digit + 1); }

// One new digit pair. A first pair below 10 stays below 10 and a last pair ending in a zero
// keeps that zero, so the value keeps the places of its first and last decimal digits (and
// fits its column's precision and scale); no pair written is 0 at either end.
int masked_pair(int method, int old, bool first, bool last, mask_random* rng)
{
    bool fill = method == MASK_FILL;
    if (first && old < 10) return fill ? 9 : 1 + mask_random_below(rng, 9);
    if (last && old % 10 == 0) return fill ? 90 : 10 * (1 + mask_random_below(rng, 9));
    return fill ? 99 : 1 + mask_random_below(rng, 99);
}

// The digit pairs the form names, most significant first; their count.
int date_pairs(int form, int year, int month, int day, int* pairs)
{
    int c = year / 100;
    int yy = year % 100;
    int count = 0;
    auto put = [&](int v) { pairs[count++] = v; };
    switch (form) {
    case FORM_YYYYMMDD: put(c), put(yy), put(month), put(day); break;
    case FORM_YYYYMM: put(c), put(yy), put(month); break;
    case FORM_YYMM: put(yy), put(month); break;
    case FORM_MMDD: put(month), put(day); break;
    case FORM_YYYY: put(c), put(yy); break;
    case FORM_YY: put(yy); break;
    case FORM_MM: put(month); break;
    case FORM_DD: put(day); break;
    default: break;
    }
    return count;
}

bool write_date(int form, int year, int month, int day, uint8_t* bytes, size_t n)
{
    uint8_t out[8];
    if (encode_date_digits(form, year, month, day, out) != n) return false;
    std::memcpy(bytes, out, n);
    return true;
}

}  // namespace

void mask_number(int method, uint8_t* bytes, size_t n, mask_random* rng)
{
    number_layout lay;
    if ((method != MASK_FILL && method != MASK_RANDOM) || !layout_of(bytes, n, &lay)) return;
    for (size_t i = 1; i < lay.end; ++i) {
        int old = digit_of(lay.negative, bytes[i]);
        int d = masked_pair(method, old, i == 1, i + 1 == lay.end, rng);
        bytes[i] = byte_of(lay.negative, d);
    }
    if (lay.add_end) bytes[n - 1] = NEGATIVE_END;
}

size_t encode_date_digits(int form, int year, int month, int day, uint8_t* out)
{
    int pairs[4];
    int count = date_pairs(form, year, month, day, pairs);
    // Leading and trailing zero pairs are not stored; the exponent keeps the magnitude.
    int first = 0;
    while (first < count && pairs[first] == 0) ++first;
    int last = count;
    while (last > first && pairs[last - 1] == 0) --last;
    if (first == last) {
        out[0] = NUMBER_ZERO;
        return 1;
    }
    out[0] = static_cast<uint8_t>(0xC1 + (count - 1 - first));
    size_t len = 1;
    for (int i = first; i < last; ++i) out[len++] = byte_of(false, pairs[i]);
    return len;
}

void mask_number_date(const mask_settings& ms, int method, int form, uint8_t* bytes, size_t n,
                      mask_random* rng)
{
    if (n == 0 || bytes[0] == NUMBER_ZERO) return;
    if (method == MASK_FILL) {
        if (write_date(form, ms.fill_year, ms.fill_month, ms.fill_day, bytes, n)) return;
    } else if (method == MASK_RANDOM) {
        int year = 1970 + mask_random_below(rng, 67);
        int month = 1 + mask_random_below(rng, 12);
        int day = 1 + mask_random_below(rng, 28);
        if (write_date(form, year, month, day, bytes, n)) return;
        // Only a year ending in 00 changes the length (a zero pair is left out), and 2000 is
        // the one such year in the range: swap it in or out.
        int other = year % 100 == 0 ? year + 1 : 2000;
        if (write_date(form, other, month, day, bytes, n)) return;
    } else {
        return;
    }
    mask_number(method, bytes, n, rng);
}
