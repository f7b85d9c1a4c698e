// Values masked side by side must come out as masked one after the other: the draws a
// value's bytes announce are the draws its mask takes, and a batch on several threads
// equals the same batch in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mask/mask_workers.h"

namespace {

mask_rule rule_of(int method)
{
    mask_rule r{};
    r.method = method;
    return r;
}

}  // namespace

TEST(MaskWorkers, AnnouncedDrawsAreTheDrawsTheMaskTakes)
{
    mask_settings ms;
    mask_settings_init(&ms);
    struct {
        int type, charset, method;
        std::string bytes;
        bool known;
    } cases[] = {
        {COL_VARCHAR, CS_UTF8, MASK_RANDOM, "plain ascii text, longer than a word", true},
        {COL_VARCHAR, CS_SJIS, MASK_RANDOM, "abc", true},
        {COL_CHAR, CS_UTF8, MASK_RANDOM, "AB    ", true},      // blanks are padding
        {COL_CHAR, CS_UTF8, MASK_RANDOM, "      ", true},      // all blanks: masked whole
        {COL_NCHAR, CS_UTF8, MASK_RANDOM, "x  ", true},
        {COL_VARCHAR, CS_UTF8, MASK_FILL, "Çingiz", true},     // no draws at all
        {COL_CHAR, CS_UTF8, MASK_STEP, "山田  ", true},
        {COL_VARCHAR, CS_UTF8, MASK_FIRST, "abc", true},
        {COL_VARCHAR, CS_UTF8, MASK_RANDOM, "Çingiz", false},  // draws depend on character sizes
        {COL_VARCHAR, CS_ORACLE + 178, MASK_RANDOM, "caf\xE9", false},
        {COL_NVARCHAR, CS_UTF16, MASK_RANDOM, std::string("\0a\0b", 4), false},
        {COL_NUMBER, CS_UTF8, MASK_FILL, "\xC1\x02", false},
        {COL_DATE, CS_UTF8, MASK_RANDOM, "\x78\x7C\x01\x0F\x0B\x15\x1F", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        mask_rule rule = rule_of(c.method);
        mask_target t{c.type, c.charset};
        auto* bytes = reinterpret_cast<uint8_t*>(c.bytes.data());
        uint64_t draws = 0;
        ASSERT_EQ(mask_known_draws(rule, t, bytes, c.bytes.size(), &draws), c.known);
        if (!c.known) continue;
        mask_random rng{12345};
        mask_value(ms, rule, t, bytes, c.bytes.size(), &rng);
        mask_random expected{12345};
        mask_random_skip(&expected, draws);
        EXPECT_EQ(rng.state, expected.state);
    }
}

TEST(MaskWorkers, ABatchOnSeveralThreadsEqualsTheSameBatchInOrder)
{
    mask_settings ms;
    mask_settings_init(&ms);
    const mask_rule random = rule_of(MASK_RANDOM), step = rule_of(MASK_STEP);
    // Enough values for the helpers to take part, of different lengths and methods.
    std::vector<std::string> values;
    for (int i = 0; i < 5000; ++i) values.push_back(std::string(static_cast<size_t>(1 + i % 37), 'a' + i % 26));
    std::vector<std::string> in_order = values;
    mask_random rng{777};
    for (size_t i = 0; i < in_order.size(); ++i) {
        mask_value(ms, i % 3 == 0 ? step : random, {COL_VARCHAR, CS_UTF8},
                   reinterpret_cast<uint8_t*>(in_order[i].data()), in_order[i].size(), &rng);
    }
    std::vector<mask_job> jobs;
    mask_random counter{777};
    for (size_t i = 0; i < values.size(); ++i) {
        const mask_rule& r = i % 3 == 0 ? step : random;
        auto* bytes = reinterpret_cast<uint8_t*>(values[i].data());
        uint64_t draws = 0;
        ASSERT_TRUE(mask_known_draws(r, {COL_VARCHAR, CS_UTF8}, bytes, values[i].size(), &draws));
        jobs.push_back({bytes, values[i].size(), &r, {COL_VARCHAR, CS_UTF8}, counter.state});
        mask_random_skip(&counter, draws);
    }
    mask_workers workers(ms, 3);
    workers.run(jobs);
    EXPECT_EQ(values, in_order);
    EXPECT_EQ(counter.state, rng.state);
    // The pool takes another batch after the first.
    std::string again = in_order[1];
    std::vector<mask_job> one{{reinterpret_cast<uint8_t*>(again.data()), again.size(), &step, {COL_VARCHAR, CS_UTF8}, 0}};
    workers.run(one);
    EXPECT_NE(again, in_order[1]);
}
