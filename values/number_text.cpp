#include "values/number_text.h"

#include <cstring>

namespace {

constexpr int EXP_POSITIVE = 0xC0;  // positive, at least one pair in front of the point
constexpr int EXP_ZERO = 0x80;
constexpr int EXP_NEGATIVE_SMALL = 0x40;  // negative, below 0.01 from here up
constexpr int NEGATIVE_END = 102;   // terminator of a negative mantissa

// Decimal digits collected in place: every value is decoded on the row path, so no
// heap string. The fraction holds at most 64 zero pairs and 48 digit pairs.
struct digit_run {
    char s[NUMBER_TEXT_SIZE];
    size_t size = 0;
    bool empty() const { return size == 0; }
};

// The digit pairs of one NUMBER value as they are taken from its bytes.
struct number_digits {
    const uint8_t* work = nullptr;  // the value's bytes followed by zero bytes
    int32_t n = 0;
    bool negative = false;
    digit_run integer;
    digit_run fraction;
    bool ended = false;  // a zero byte or the terminator has ended the mantissa
};

bool ends_mantissa(const number_digits& d, uint8_t b)
{
    return b == 0 || (d.negative && b == NEGATIVE_END);
}

// The base-100 digit of byte b, or -1 for a byte outside Oracle's digit range.
int digit_of(const number_digits& d, uint8_t b)
{
    const int digit = d.negative ? 101 - b : b - 1;
    return digit >= 0 && digit <= 99 ? digit : -1;
}

void put_pair(digit_run& r, int digit)
{
    if (r.size + 2 > sizeof r.s) return;  // cannot happen within 49 bytes
    r.s[r.size++] = static_cast<char>('0' + digit / 10);
    r.s[r.size++] = static_cast<char>('0' + digit % 10);
}

int report_bad_digit(const number_digits& d, int index, const value_site* site)
{
    value_site_message(site,
                       "ERROR: 内部処理エラー(e2c_parse_export_column() COL_NUMBER/COL_FLOAT "
                       "invalid digit column_idx=%d length=%d byte[%d]=%02x idx=%d)",
                       site ? site->column_idx : 0, d.n, index, d.work[index],
                       site ? site->offset : 0);
    return RTN_FORMAT;
}

// Appends the digits of bytes from..n-1 to `out` until the mantissa ends.
int take_digits(number_digits& d, int from, digit_run& out, const value_site* site)
{
    for (int i = from; i < d.n && !d.ended; i++) {
        const uint8_t b = d.work[i];
        if (ends_mantissa(d, b)) {
            d.ended = true;
            break;
        }
        const int digit = digit_of(d, b);
        if (digit < 0) return report_bad_digit(d, i, site);
        put_pair(out, digit);
    }
    return RTN_OK;
}

// A number of at least one pair in front of the point: e pairs (at most 63, what the
// exponent byte can say) form the integer part, taken from the mantissa and completed
// with "00" pairs; the rest is the fraction.
int take_integer(number_digits& d, int e, const value_site* site)
{
    const int nclm1 = e > d.n ? d.n - 1 : e;
    const int nclm_zero = e > d.n ? e - d.n + 1 : 0;
    for (int i = 1; i <= nclm1; i++) {
        const uint8_t b = d.work[i];
        if (d.ended || ends_mantissa(d, b)) {
            d.ended = true;
            put_pair(d.integer, 0);
            continue;
        }
        const int digit = digit_of(d, b);
        if (digit < 0) return report_bad_digit(d, i, site);
        put_pair(d.integer, digit);
    }
    for (int z = 0; z < nclm_zero; z++) put_pair(d.integer, 0);
    return take_digits(d, nclm1 + 1, d.fraction, site);
}

// A number below one pair: `zeros` "00" pairs after the point, then the mantissa.
int take_fraction(number_digits& d, int zeros, const value_site* site)
{
    for (int z = 0; z < zeros; z++) put_pair(d.fraction, 0);
    return take_digits(d, 1, d.fraction, site);
}

}  // namespace

int number_to_text(const uint8_t* bytes, int32_t n, char* out, size_t out_size,
                   const value_site* site)
{
    if (bytes == nullptr || out == nullptr || n < 1 || n > NUMBER_MAX_BYTES ||
        out_size < NUMBER_TEXT_SIZE)
        return RTN_INVALID;
    uint8_t work[NUMBER_MAX_BYTES + 8] = {};  // the value and at least eight zero bytes
    std::memcpy(work, bytes, static_cast<size_t>(n));
    const int exponent = work[0];
    number_digits d;  // the digit buffers stay unfilled: only their used part is read
    d.work = work;
    d.n = n;
    d.negative = exponent < EXP_ZERO;

    int rc = RTN_OK;
    if (exponent >= EXP_POSITIVE) {
        rc = take_integer(d, exponent - EXP_POSITIVE, site);
    } else if (exponent > EXP_ZERO || (exponent == EXP_ZERO && work[1] != 0)) {
        // The zero exponent with digits is the smallest magnitude, 1E-130 to 1E-129.
        rc = take_fraction(d, EXP_POSITIVE - exponent, site);
    } else if (exponent == EXP_ZERO) {
        // zero: no digits
    } else if (exponent >= EXP_NEGATIVE_SMALL) {
        rc = take_fraction(d, exponent - (EXP_NEGATIVE_SMALL - 1), site);
    } else {
        rc = take_integer(d, (EXP_NEGATIVE_SMALL - 1) - exponent, site);
    }
    if (rc != RTN_OK) return rc;

    // Written normalized as number_text_normalize would leave it, without its passes
    // over the text: leading zeros up to the integer's last digit and trailing fraction
    // zeros down to one digit are left out, and a negative zero reads "0".
    size_t lead = 0;
    while (lead + 1 < d.integer.size && d.integer.s[lead] == '0') lead++;
    const bool zero_integer = d.integer.empty() || (d.integer.size - lead == 1 && d.integer.s[lead] == '0');
    size_t fraction_size = d.fraction.size;
    while (fraction_size > 1 && d.fraction.s[fraction_size - 1] == '0') fraction_size--;
    const bool sign = d.negative && !(zero_integer && fraction_size == 0);
    char* p = out;  // at most 1 + 126 digits, or 3 + 224 with a fraction: out holds NUMBER_TEXT_SIZE
    if (sign) *p++ = '-';
    if (d.integer.empty()) {
        *p++ = '0';
    } else {
        std::memcpy(p, d.integer.s + lead, d.integer.size - lead);
        p += d.integer.size - lead;
    }
    if (fraction_size > 0) {
        *p++ = '.';
        std::memcpy(p, d.fraction.s, fraction_size);
        p += fraction_size;
    }
    *p = '\0';
    return RTN_OK;
}

void number_text_normalize(char* text)
{
    char* digits = text[0] == '-' ? text + 1 : text;
    size_t lead = 0;
    while (digits[lead] == '0' && digits[lead + 1] != '.' && digits[lead + 1] != '\0') lead++;
    if (lead > 0) std::memmove(digits, digits + lead, std::strlen(digits + lead) + 1);
    cut_fraction_zeros(text);
    // A sign without digits, or on zero, reads as plain zero (never longer than before).
    if (std::strcmp(text, "-") == 0 || std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
}

void cut_fraction_zeros(char* text)
{
    char* point = std::strchr(text, '.');
    if (point == nullptr) return;
    size_t end = std::strlen(point);
    while (end > 2 && point[end - 1] == '0') end--;
    point[end] = '\0';
}

void strip_trailing_zeros(char* text)
{
    size_t end = std::strlen(text);
    if (std::strspn(text, "0") == end) return;  // all zeros, or empty
    while (end > 0 && text[end - 1] == '0') end--;
    text[end] = '\0';
}
