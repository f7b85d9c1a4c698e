/*
 * Checks how mask_value changes Oracle NUMBER values in place. Text is encoded to bytes, masked in
 * a copy with a seeded generator, then decoded so that the digits can be compared as decimal text.
 * Three rules run through most of the tests: the byte length stays the same, the result is
 * canonical, and the sign is kept. Table cases pin exact results for FILL and for date forms,
 * while loops over many values or seeds check the ranges RANDOM may reach.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mask/mask_algorithms.h"
#include "mask/mask_value.h"
#include "tools/fixture/oracle_encoders.h"
#include "values/number_text.h"

namespace {

byte_string number(const std::string& text)
{
    byte_string b;
    // A failed encoding is recorded but does not stop the test, so the caller goes on with
    // whatever bytes b holds.
    EXPECT_EQ(encode_number(text, &b), RTN_OK) << text;
    return b;
}

// The value as text, or "bad" when our decoder refuses it.
std::string text_of(const byte_string& b)
{
    char out[NUMBER_TEXT_SIZE];
    if (number_to_text(b.data(), static_cast<int32_t>(b.size()), out, sizeof out, nullptr) != RTN_OK) return "bad";
    return out;
}

// A canonical NUMBER is exactly what encoding its own value gives again.
bool canonical(const byte_string& b)
{
    std::string t = text_of(b);
    byte_string again;
    // The encoder is called directly here, not through number(), so that a refused value gives
    // false instead of a test failure of its own. The check for "bad" comes first and keeps that
    // word away from the encoder.
    return t != "bad" && encode_number(t, &again) == RTN_OK && again == b;
}

mask_settings fill_date(int y, int m, int d)
{
    mask_settings ms;
    mask_settings_init(&ms);
    ms.fill_year = y;
    ms.fill_month = m;
    ms.fill_day = d;
    return ms;
}

// The bytes come in by value, so mask_value overwrites this copy and the caller's original stays
// available for comparison. Only a pointer and a size are handed over, so masking cannot change
// the length. The default seed makes a RANDOM result repeatable.
byte_string masked(byte_string b, int method, int form = FORM_NONE, const mask_settings& ms = fill_date(2000, 3, 1),
                   uint64_t seed = 7)
{
    mask_rule rule{};
    rule.method = method;
    rule.date_form = form;
    mask_random rng;
    mask_random_seed(&rng, seed);
    mask_value(ms, rule, mask_target{COL_NUMBER, CS_UTF8}, b.data(), b.size(), &rng);
    return b;
}

// The decimal places a value's digits take: from its first to its last non-zero digit.
struct places {
    int integer;   // digits before the point, leading zeros left out
    int fraction;  // digits after the point
};

// The sign is dropped and a lone "0" before the point counts as no digit: "-0.05" gives 0 and 2,
// "12.5" gives 2 and 1, and "100" gives 3 and 0.
places places_of(const std::string& t)
{
    std::string s = t[0] == '-' ? t.substr(1) : t;
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    places p{whole == "0" ? 0 : static_cast<int>(whole.size()), dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1)};
    return p;
}

// FILL's promise in decimal: the digits from the first to the last non-zero one become 9.
std::string nines(const std::string& t)
{
    std::string s = t;
    // The text must hold a non-zero digit, because both searches need a match. The caller leaves
    // zero out by skipping encodings of one byte.
    size_t first = s.find_first_of("123456789");
    size_t last = s.find_last_of("123456789");
    // Zeros between the two ends become 9 as well, while the point and the zeros outside them
    // stay: "1.05" becomes "9.99", "100" becomes "900" and "0.000123" becomes "0.000999".
    for (size_t i = first; i <= last; ++i) {
        if (s[i] >= '0' && s[i] <= '9') s[i] = '9';
    }
    return s;
}

}  // namespace

TEST(MaskNumber, FillKeepsSignAndPlacesOfTheDigits)
{
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"12345", "99999"},     {"-12", "-99"},       {"5", "9"},           {"1234.5", "9999.9"},
        {"-0.05", "-0.09"},     {"0.000123", "0.000999"}, {"100", "900"},   {"1000", "9000"},
        {"-1000", "-9000"},     {"10002", "99999"},   {"1.05", "9.99"},     {"1e-100", "0." + std::string(99, '0') + "9"},
        {"-1234567890123456789012345678901234567891", "-9999999999999999999999999999999999999999"},
    };
    for (const auto& c : cases) {
        byte_string out = masked(number(c.in), MASK_FILL);
        EXPECT_EQ(text_of(out), c.out) << c.in;
        // A base-100 digit holds two decimal places, so 100 is stored as the single digit 1 with
        // an exponent. Writing 900 needs only that digit changed to 9, and the length holds.
        EXPECT_EQ(out.size(), number(c.in).size()) << c.in;
        EXPECT_TRUE(canonical(out)) << c.in;
    }
    // Zero, STEP and FIRST change nothing.
    EXPECT_EQ(masked(number("0"), MASK_FILL), number("0"));
    EXPECT_EQ(masked(number("0"), MASK_RANDOM), number("0"));
    EXPECT_EQ(masked(number("123"), MASK_STEP), number("123"));
    EXPECT_EQ(masked(number("123"), MASK_FIRST), number("123"));
    // A negative value without its end byte is made canonical in the same three bytes.
    EXPECT_EQ(masked(byte_string{0x3E, 0x59, 0x5A}, MASK_FILL), number("-99"));
    // Positive infinity has no digits to mask.
    EXPECT_EQ(masked(byte_string{0xFF, 0x65}, MASK_FILL), (byte_string{0xFF, 0x65}));
}

TEST(MaskNumber, EveryMaskedNumberIsCanonicalOfTheSameLength)
{
    // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> count(1, 38);
    std::uniform_int_distribution<int> exponent(-120, 110);
    for (int i = 0; i < 3000; ++i) {
        std::string text = gen() % 2 ? "-" : "";
        int n = count(gen);
        for (int k = 0; k < n; ++k) text += static_cast<char>('0' + digit(gen));
        text += "e" + std::to_string(exponent(gen));
        byte_string in;
        if (encode_number(text, &in) != RTN_OK || in.size() == 1) continue;  // out of range, or zero
        std::string before = text_of(in);
        if (before == "bad") continue;  // beyond what the decoder reads (10^48 and more)
        for (int method : {MASK_FILL, MASK_RANDOM}) {
            // The loop index is the masking seed, so RANDOM is tried with a different seed for
            // each value.
            byte_string out = masked(in, method, FORM_NONE, fill_date(2000, 3, 1), static_cast<uint64_t>(i));
            ASSERT_EQ(out.size(), in.size()) << before;
            ASSERT_TRUE(canonical(out)) << before << " method " << method;
            std::string after = text_of(out);
            EXPECT_EQ(after[0] == '-', before[0] == '-') << before;
            places p = places_of(before);
            places q = places_of(after);
            if (method == MASK_FILL) {
                // Equal text also proves that trailing zeros and the position of the point are
                // unchanged.
                EXPECT_EQ(after, nines(before));
            } else {
                // within the column's precision and scale: no place beyond the original's
                EXPECT_LE(q.integer, p.integer) << before << " -> " << after;
                EXPECT_LE(q.fraction, p.fraction) << before << " -> " << after;
            }
        }
    }
}

TEST(MaskNumber, RandomOnSmallNumbers)
{
    for (uint64_t seed = 0; seed < 100; ++seed) {
        std::string five = text_of(masked(number("5"), MASK_RANDOM, FORM_NONE, fill_date(2000, 3, 1), seed));
        // Zero would take one byte where 5 takes two, so it cannot be a result. A value such as 57
        // would fit the two bytes but use one more decimal place than the original.
        EXPECT_TRUE(five.size() == 1 && five >= "1" && five <= "9") << five;
        std::string big = text_of(masked(number("12345"), MASK_RANDOM, FORM_NONE, fill_date(2000, 3, 1), seed));
        EXPECT_TRUE(big.size() <= 5 && big[0] != '-') << big;
    }
}

// FILL writes the fill date in the column's form when its NUMBER is as long as the old one. A
// NUMBER has no leading zeros, so March 1 as MMDD is 301, which takes three bytes just as 1231
// does. The year 2100 takes only two bytes because its last pair is 00, so it can replace 2000 but
// not 1985, which becomes 9999.
TEST(MaskNumber, DateForms)
{
    mask_settings march2000 = fill_date(2000, 3, 1);
    mask_settings march2024 = fill_date(2024, 3, 1);
    mask_settings y2100 = fill_date(2100, 12, 31);
    struct {
        const char* in;
        int form;
        const mask_settings* ms;
        const char* out;
    } cases[] = {
        {"20240115", FORM_YYYYMMDD, &march2000, "20000301"},
        {"202401", FORM_YYYYMM, &march2024, "202403"},
        {"8512", FORM_YYMM, &march2024, "2403"},
        {"512", FORM_YYMM, &march2024, "2403"},
        {"1231", FORM_MMDD, &march2024, "301"},
        {"1985", FORM_YYYY, &march2024, "2024"},
        {"2000", FORM_YYYY, &y2100, "2100"},  // a year ending in 00 keeps its two bytes
        {"85", FORM_YY, &march2024, "24"},
        {"12", FORM_MM, &march2024, "3"},
        {"31", FORM_DD, &y2100, "31"},
        // The fill date's NUMBER has another length: masked as a plain NUMBER, never left clear.
        {"2024", FORM_YYYYMMDD, &march2000, "9999"},
        {"1985", FORM_YYYY, &y2100, "9999"},
        {"85", FORM_YY, &march2000, "99"},
        {"0", FORM_YY, &march2024, "0"},
    };
    for (const auto& c : cases) {
        byte_string out = masked(number(c.in), MASK_FILL, c.form, *c.ms);
        EXPECT_EQ(text_of(out), c.out) << c.in << " form " << c.form;
        EXPECT_TRUE(canonical(out)) << c.in;
    }
    // STEP and FIRST leave date forms alone.
    EXPECT_EQ(masked(number("20240115"), MASK_STEP, FORM_YYYYMMDD), number("20240115"));
}

TEST(MaskNumber, RandomDatesLieIn1970To2036AndKeepTheLength)
{
    struct {
        const char* in;
        int form;
    } cases[] = {
        {"19850115", FORM_YYYYMMDD}, {"198501", FORM_YYYYMM}, {"8501", FORM_YYMM}, {"115", FORM_MMDD},
        {"1985", FORM_YYYY}, {"2000", FORM_YYYY}, {"85", FORM_YY}, {"1", FORM_MM}, {"28", FORM_DD},
    };
    for (const auto& c : cases) {
        byte_string in = number(c.in);
        for (uint64_t seed = 0; seed < 300; ++seed) {
            byte_string out = masked(in, MASK_RANDOM, c.form, fill_date(2000, 3, 1), seed);
            ASSERT_EQ(out.size(), in.size()) << c.in;
            // This has to hold before the conversion below, since std::stol would throw on the
            // text "bad".
            ASSERT_TRUE(canonical(out)) << c.in;
            long v = std::stol(text_of(out));
            switch (c.form) {
            // The parts are cut out by division: 19850115 gives year 1985, month 1 and day 15.
            // Stopping at day 28 keeps the date valid in every month, February included.
            case FORM_YYYYMMDD:
                EXPECT_TRUE(v / 10000 >= 1970 && v / 10000 <= 2036 && v / 100 % 100 >= 1 && v / 100 % 100 <= 12 &&
                            v % 100 >= 1 && v % 100 <= 28) << v;
                break;
            // For the input 2000 the two-byte length leaves one possible answer, since 2000 is the
            // only multiple of 100 between 1970 and 2036.
            case FORM_YYYY:
                EXPECT_TRUE(v >= 1970 && v <= 2036) << v;
                break;
            case FORM_MM:
                EXPECT_TRUE(v >= 1 && v <= 12) << v;
                break;
            // The remaining forms are held to their length, to canonical encoding and to being
            // above zero.
            default:
                EXPECT_GT(v, 0);
            }
        }
    }
}
