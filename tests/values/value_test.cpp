/*
 * Tests the life of a record's values and the setters that fill them. Each setter stores text in
 * the value's buffer, enlarging it when needed, together with a type, a length and the fields of
 * that kind. The refusals tested for oversized or malformed text leave "##ERROR##" and length -1,
 * and the tests check these along with the return code. Copying is tested last, on values the
 * setters have filled.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "value_fixture.h"
#include "values/value.h"

TEST(ValuesCreate, EveryValueStartsEmptyAndFreeClearsTheRecord)
{
    record rec{};
    ASSERT_EQ(values_create(&rec), RTN_OK);
    EXPECT_EQ(rec.value_ct, RECORD_VALUES);
    EXPECT_EQ(rec.column_ct, 0);
    // The step of RECORD_VALUES - 1 visits just the first and the last value.
    for (int i = 0; i < RECORD_VALUES; i += RECORD_VALUES - 1) {
        // The const covers the pointers and not the buffers behind them, so the writes below are
        // allowed.
        const value& v = rec.values[i];
        EXPECT_EQ(v.type, VAL_NULL);
        EXPECT_EQ(v.capacity, 255);
        EXPECT_EQ(v.length, 0);
        EXPECT_STREQ(v.text, "");
        ASSERT_NE(v.short_text, nullptr);
        ASSERT_NE(v.long_text, nullptr);
        v.short_text[VALUE_SHORT_TEXT_SIZE - 1] = 'x';  // the whole buffers are usable
        v.long_text[VALUE_LONG_TEXT_SIZE - 1] = 'x';
    }
    values_free(&rec);
    EXPECT_EQ(rec.values, nullptr);
    EXPECT_EQ(rec.value_ct, 0);
}

namespace {

struct string_case {
    const char* name;
    std::string input;
    int rc;
    int32_t length;
    int32_t capacity;
    // True when text must still point to the same address after the call, that is, when the buffer
    // was not replaced.
    bool keeps_buffer;
};

// k counts the quotes too: 32769 gives 32767 letters between them. k must be at least 1, since
// front and back need a character.
std::string quoted(size_t k, char open, char close)
{
    std::string s(k, 'a');
    s.front() = open;
    s.back() = close;
    return s;
}

}  // namespace

TEST(ValueSetString, BufferGrowsAtTheLimitsAndRefusesWhatItCannotHold)
{
    // The closing zero needs room: 254 + 1 fits the fresh 255, 255 + 1 does not and moves to
    // 32767. Matching quotes may go over the limit by their own two characters, 32767 + 2 = 32769,
    // and capacity still reads 32767, so length can be larger than capacity.
    const string_case cases[] = {
        {"empty", "", RTN_OK, 0, 255, true},
        {"254 fits the fresh buffer", std::string(254, 'a'), RTN_OK, 254, 255, true},
        {"255 enlarges", std::string(255, 'a'), RTN_OK, 255, 32767, false},
        {"32767 is the limit", std::string(32767, 'a'), RTN_OK, 32767, 32767, false},
        {"32768 is refused", std::string(32768, 'a'), RTN_OVERFLOW, -1, 255, true},
        {"quoted 32769 is kept", quoted(32769, '"', '"'), RTN_OK, 32769, 32767, false},
        {"single-quoted 32769 is kept", quoted(32769, '\'', '\''), RTN_OK, 32769, 32767, false},
        {"mismatched quotes refused", quoted(32769, '"', '\''), RTN_OVERFLOW, -1, 255, true},
        {"quoted 32770 refused", quoted(32770, '"', '"'), RTN_OVERFLOW, -1, 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so that the buffer starts at 255 again and an earlier
        // enlargement cannot hide a wrong limit.
        test_record r;
        value* v = r.at(0);
        const char* before = v->text;
        EXPECT_EQ(value_set_string(v, c.input.c_str()), c.rc);
        EXPECT_EQ(v->type, VAL_STRING);
        EXPECT_EQ(v->length, c.length);
        EXPECT_EQ(v->capacity, c.capacity);
        EXPECT_EQ(v->text == before, c.keeps_buffer);
        EXPECT_EQ(std::string(v->text), c.rc == RTN_OK ? c.input : std::string("##ERROR##"));
    }
}

TEST(ValueSetText, TwoClosingZerosAndTheLimitOf32767)
{
    // With two closing zeros the step comes one byte earlier than for strings: 253 + 2 = 255 fits,
    // 254 + 2 = 256 enlarges.
    const struct {
        int32_t n;
        int rc;
        int32_t length;
        int32_t capacity;
    } cases[] = {
        {0, RTN_OK, 0, 255},
        {253, RTN_OK, 253, 255},
        {254, RTN_OK, 254, 32767},
        {32767, RTN_OK, 32767, 32767},
        {32768, RTN_OVERFLOW, -1, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        test_record r;
        value* v = r.at(0);
        std::string bytes(static_cast<size_t>(c.n), 'b');
        if (c.n > 2) bytes[1] = '\0';  // bytes are stored as given, zeros included
        // Puts other bytes where the closing zeros belong, so the checks below cannot pass on
        // zeros that were there before. For large n the marks go to the start instead, away from
        // the end of the fresh buffer.
        v->text[c.n < 250 ? c.n : 0] = 'x';
        v->text[c.n < 250 ? c.n + 1 : 1] = 'x';
        EXPECT_EQ(value_set_text(v, bytes.data(), c.n), c.rc);
        EXPECT_EQ(v->type, VAL_BYTES);
        EXPECT_EQ(v->length, c.length);
        EXPECT_EQ(v->capacity, c.capacity);
        if (c.rc == RTN_OK) {
            // Compared with memcmp because the zero at position 1 would end a string comparison
            // early.
            EXPECT_EQ(std::memcmp(v->text, bytes.data(), bytes.size()), 0);
            EXPECT_EQ(v->text[c.n], '\0');
            EXPECT_EQ(v->text[c.n + 1], '\0');
        } else {
            EXPECT_STREQ(v->text, "##ERROR##");
        }
    }
}

TEST(ValueSetBytes, GrowsToAnySizeAndNeverShrinks)
{
    test_record r;
    value* v = r.at(0);
    const std::string big(40000, 'z');
    // The steps share one value, so each starts from the capacity the last one left. Growth sets
    // capacity to the exact length, and the closing zeros lie beyond it: after 300 bytes with
    // capacity 300, text[301] is still read below.
    const struct {
        int32_t n;
        int32_t capacity;
    } steps[] = {{253, 255}, {300, 300}, {200, 300}, {300, 300}, {301, 301}, {40000, 40000},
                 {5, 40000}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.n);
        ASSERT_EQ(value_set_bytes(v, big.data(), s.n), RTN_OK);
        EXPECT_EQ(v->type, VAL_BYTES);
        EXPECT_EQ(v->length, s.n);
        EXPECT_EQ(v->capacity, s.capacity);
        EXPECT_EQ(std::string(v->text), big.substr(0, static_cast<size_t>(s.n)));
        EXPECT_EQ(v->text[s.n + 1], '\0');
    }
    // A negative length is refused with RTN_INVALID.
    EXPECT_EQ(value_set_bytes(v, big.data(), -1), RTN_INVALID);
}

TEST(ValueSetNumber, SplitsDigitsAndKeepsTheTextAsGiven)
{
    // The whole part is held as high * 10^19 + low, so 10000000000000000000 gives high 1 and low
    // 0. The fraction is its digits read as an integer: 1.05 gives 5, and so does -0.5, so the
    // place of the digits has to come from text or real_value. A leading plus is dropped from the
    // text, leading zeros stay.
    const struct {
        const char* input;
        const char* text;
        int sign;
        uint64_t high;
        uint64_t low;
        uint64_t fraction;
        double real;
    } cases[] = {
        {"+7", "7", 1, 0, 7, 0, 7.0},
        {"-0.5", "-0.5", -1, 0, 0, 5, -0.5},
        {"1.05", "1.05", 1, 0, 1, 5, 1.05},
        {"0012", "0012", 1, 0, 12, 0, 12.0},
        {"12.", "12.", 1, 0, 12, 0, 12.0},
        {"1234567890123456789", "1234567890123456789", 1, 0, 1234567890123456789ULL, 0,
         1234567890123456789.0},
        {"-12345678901234567890123456789012345678", "-12345678901234567890123456789012345678", -1,
         1234567890123456789ULL, 123456789012345678ULL, 0, -12345678901234567890123456789012345678.0},
        {"10000000000000000000", "10000000000000000000", 1, 1, 0, 0, 1e19},
        {"0.123456789012345678", "0.123456789012345678", 1, 0, 0, 123456789012345678ULL,
         0.123456789012345678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        test_record r;
        value* v = r.at(0);
        ASSERT_EQ(value_set_number(v, c.input), RTN_OK);
        EXPECT_EQ(v->type, VAL_NUMBER);
        EXPECT_STREQ(v->text, c.text);
        EXPECT_EQ(v->length, static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(v->sign, c.sign);
        EXPECT_EQ(v->high, c.high);
        EXPECT_EQ(v->low, c.low);
        EXPECT_EQ(v->fraction, c.fraction);
        // Allows a few units in the last place; the next test compares the bits.
        EXPECT_DOUBLE_EQ(v->real_value, c.real);
    }
}

// The real value must be the correctly rounded one whatever way it is computed: a
// short-cut for few digits must agree bit for bit with reading the whole text.
TEST(ValueSetNumber, RealValueIsTheCorrectlyRoundedDecimal)
{
    std::vector<std::string> texts = {
        // Around 2^53, where digits stop being exact doubles, with and without fractions.
        "9007199254740991", "9007199254740992", "9007199254740993", "900719925474099.3",
        "900719925474099.1", "90071992547409.93", "0.9007199254740993", "0.000000000000000001",
        "123456789.123456789", "-0", "-0.0", "18446744073709551615", "18446744073709551616.5"};
    // A fixed seed repeats the same texts with the same standard library, so a failure can be
    // reproduced.
    std::mt19937 gen(5150);
    std::uniform_int_distribution<int> digit(0, 9), int_len(0, 20), frac_len(0, 18), sign(0, 1);
    for (int i = 0; i < 20000; i++) {
        std::string text = sign(gen) == 1 ? "-" : "";
        // At most 20 whole and 18 fraction digits, which the setter accepts, so each text must
        // return RTN_OK.
        const int il = int_len(gen);
        for (int k = 0; k < il; k++) text += static_cast<char>('0' + digit(gen));
        const int fl = frac_len(gen);
        if (fl > 0 || il == 0) text += '.';
        for (int k = 0; k < fl; k++) text += static_cast<char>('0' + digit(gen));
        // A text without digits gets a zero before its point: "-." becomes "-0.". Texts such as
        // ".5" stay without a whole part.
        if (text == "." || text == "-.") text.insert(text.size() - 1, "0");
        texts.push_back(text);
    }
    test_record r;
    value* v = r.at(0);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(value_set_number(v, text.c_str()), RTN_OK);
        double expected = 0;
        // The reference is read without the sign and negated afterwards, so "-0" expects negative
        // zero.
        const char* digits = text.c_str() + (text[0] == '-' ? 1 : 0);
        std::from_chars(digits, text.c_str() + text.size(), expected);
        if (text[0] == '-') expected = -expected;
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&v->real_value, &expected, sizeof expected), 0) << v->real_value << " " << expected;
    }
}

TEST(ValueSetNumber, RefusedTextsLeaveTheErrorMarkAndTheType)
{
    const struct {
        std::string input;
        int rc;
    } cases[] = {
        {std::string(40, '9'), RTN_OK},
        {std::string(41, '9'), RTN_OVERFLOW},
        {"1." + std::string(18, '3'), RTN_OK},
        {"0." + std::string(19, '3'), RTN_OVERFLOW},
        {"12a", RTN_INVALID},
        {"1.2.3", RTN_INVALID},
        {"--1", RTN_INVALID},
        {"inf", RTN_INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        test_record r;
        value* v = r.at(0);
        // Gives the value a type and a length of 6 first, so the checks can see that a refusal
        // keeps the type and replaces the length.
        value_set_string(v, "before");
        EXPECT_EQ(value_set_number(v, c.input.c_str()), c.rc);
        if (c.rc == RTN_OK) {
            EXPECT_EQ(v->text, c.input);
            continue;
        }
        EXPECT_STREQ(v->text, "##ERROR##");
        EXPECT_EQ(v->type, VAL_STRING);
        EXPECT_EQ(v->length, -1);  // the old length would not match the text
    }
}

TEST(ValueSetTimestamp, NineFractionDigitsWithTrailingZerosCut)
{
    test_record r;
    value* v = r.at(0);
    EXPECT_EQ(value_set_timestamp(v, 2024, 3, 5, 7, 8, 9, 500000000), RTN_OK);
    EXPECT_EQ(v->type, VAL_TIMESTAMP);
    EXPECT_STREQ(v->text, "2024/03/05 07:08:09.5");
    // 19 characters for date and time, the point and one digit.
    EXPECT_EQ(v->length, 21);
    EXPECT_EQ(v->nanosecond, 500000000);
    EXPECT_EQ(value_set_timestamp(v, 2024, 3, 10, 0, 0, 0, 0), RTN_OK);
    // The point stays when the whole fraction is zero.
    EXPECT_STREQ(v->text, "2024/03/10 00:00:00.");
    EXPECT_EQ(value_set_timestamp(v, 2024, 3, 10, 0, 0, 0, 1), RTN_OK);
    EXPECT_STREQ(v->text, "2024/03/10 00:00:00.000000001");
}

TEST(ValueCopy, CopiesEachKindWithItsFields)
{
    test_record r;
    value* number = r.at(0);
    value* stamp = r.at(1);
    value* big = r.at(2);
    value* null_value = r.at(3);
    value* lob = r.at(4);
    ASSERT_EQ(value_set_number(number, "-12.5"), RTN_OK);
    value_set_timestamp(stamp, 1999, 12, 31, 23, 59, 58, 250000000);
    const std::string long_text(40000, 'q');  // longer than an enlarged buffer
    ASSERT_EQ(value_set_bytes(big, long_text.data(), 40000), RTN_OK);
    value_set_null(null_value);
    // Setting the type is enough for this case: value_copy must refuse it with -1.
    lob->type = VAL_BLOB;

    // One target takes every copy in turn, so each must replace what the one before left; after
    // the 40000 bytes, the null copy has to bring the length back to 0.
    value* to = r.at(10);
    ASSERT_EQ(value_copy(number, to), RTN_OK);
    EXPECT_EQ(to->type, VAL_NUMBER);
    EXPECT_STREQ(to->text, "-12.5");
    EXPECT_EQ(to->sign, -1);
    EXPECT_EQ(to->low, 12u);
    EXPECT_EQ(to->fraction, 5u);
    EXPECT_DOUBLE_EQ(to->real_value, -12.5);

    ASSERT_EQ(value_copy(stamp, to), RTN_OK);
    EXPECT_EQ(to->type, VAL_TIMESTAMP);
    EXPECT_STREQ(to->text, "1999/12/31 23:59:58.25");
    EXPECT_EQ(to->year, 1999);
    EXPECT_EQ(to->second, 58);
    EXPECT_EQ(to->nanosecond, 250000000);

    ASSERT_EQ(value_copy(big, to), RTN_OK);
    EXPECT_EQ(to->type, VAL_BYTES);
    EXPECT_EQ(to->length, 40000);
    EXPECT_EQ(std::string(to->text), long_text);
    EXPECT_GE(to->capacity, 40000);

    ASSERT_EQ(value_copy(null_value, to), RTN_OK);
    EXPECT_EQ(to->type, VAL_NULL);
    EXPECT_STREQ(to->text, "");
    EXPECT_EQ(to->length, 0);

    ASSERT_EQ(value_copy(big, big), RTN_OK);  // onto itself: nothing to do
    EXPECT_EQ(std::string(big->text), long_text);

    // Known contents, to show that the refused copy leaves the target as it was.
    value_set_string(to, "kept");
    EXPECT_EQ(value_copy(lob, to), -1);
    EXPECT_EQ(to->type, VAL_STRING);
    EXPECT_STREQ(to->text, "kept");
}
