// Random bytes of every length through every decoder: each must return a known code,
// leave a terminated text that matches its length, and stay inside its buffers (the
// sanitizer build checks the last part).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <regex>
#include <vector>

#include "value_fixture.h"
#include "values/binary_float.h"
#include "values/date_text.h"
#include "values/interval_text.h"
#include "values/number_column.h"
#include "values/number_text.h"
#include "values/timestamp_text.h"

namespace {

bool known_code(int rc)
{
    return rc == RTN_OK || rc == RTN_OVERFLOW || rc == RTN_FORMAT;
}

void expect_sound(const value* v, const test_site& s, int rc)
{
    ASSERT_TRUE(known_code(rc)) << rc;
    ASSERT_NE(std::memchr(s.text, '\0', sizeof s.text), nullptr);
    if (rc != RTN_OK) {
        EXPECT_EQ(std::strncmp(s.text, "ERROR: ", 7), 0);
        return;
    }
    ASSERT_NE(std::memchr(v->text, '\0', static_cast<size_t>(v->capacity) + 1), nullptr);
    if (v->length >= 0) {
        EXPECT_EQ(std::strlen(v->text), static_cast<size_t>(v->length));
    }
}

// A decoded number also reads as a decimal, NULL's empty text or the error mark.
void expect_number(const value* v, const test_site& s, int rc, const std::regex& form)
{
    expect_sound(v, s, rc);
    if (rc == RTN_OK) {
        EXPECT_TRUE(std::regex_match(v->text, form)) << v->text;
    }
}

}  // namespace

TEST(DecoderRandom, EveryDecoderTakesAnyBytes)
{
    test_option o;
    option& opt = o.opt;
    std::mt19937 gen(4242);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 60), format(0, 3);
    test_record r;
    const std::regex number_form("|##ERROR##|-?(0|[1-9][0-9]*)(\\.[0-9]+)?");
    const std::regex real_form("|Inf|-Inf|NaN|-?[0-9]+\\.([0-9]*[1-9])?|-?[0-9](\\.[0-9]+)?(e[-+][0-9]+)?");
    for (int round = 0; round < 4000; round++) {
        const int n = length(gen);
        // Exactly n bytes on the heap, so a read past them is caught.
        std::vector<uint8_t> b(static_cast<size_t>(n));
        for (auto& x : b) x = static_cast<uint8_t>(byte(gen));
        if (n > 0 && round % 3 == 0) b[0] = static_cast<uint8_t>(0xC0 + byte(gen) % 32);
        opt.date_format = format(gen);
        const uint8_t* p = b.data();
        SCOPED_TRACE(n);
        test_site s;
        value* v = r.at(round % RECORD_VALUES);
        expect_number(v, s, decode_number_value(p, n, &s.site, v), number_form);
        expect_number(v, s, decode_binary_float_value(p, n, &s.site, v), real_form);
        expect_number(v, s, decode_binary_double_value(p, n, &s.site, v), real_form);
        expect_sound(v, s, decode_date_value(p, n, &opt, &s.site, v));
        expect_sound(v, s, decode_timestamp_value(p, n, &s.site, v));
        expect_sound(v, s, decode_interval_year_month_value(p, n, &s.site, v));
        expect_sound(v, s, decode_interval_day_second_value(p, n, &s.site, v));
        char text[NUMBER_TEXT_SIZE];
        const int rc = number_to_text(p, n, text, sizeof text, &s.site);
        EXPECT_TRUE(known_code(rc) || (rc == RTN_INVALID && (n == 0 || n > NUMBER_MAX_BYTES)));
    }
}
