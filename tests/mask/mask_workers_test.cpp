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

// Values of every kind, as a walk finds them: ASCII text under RANDOM and STEP (draws
// known), accented text, NUMBERs and DATEs under RANDOM (draws known only by masking).
struct found_value {
    std::string bytes;
    mask_target target;
    const mask_rule* rule;
};

std::vector<found_value> many_values(const mask_rule& random, const mask_rule& step)
{
    std::vector<found_value> values;
    for (int i = 0; i < 7000; ++i) {
        switch (i % 7) {
        case 0: values.push_back({"\xC3\x87ingiz", {COL_VARCHAR, CS_UTF8}, &random}); break;
        case 1: values.push_back({"\xC2\x05\x11", {COL_NUMBER, CS_UTF8}, &random}); break;
        case 2: values.push_back({"\x78\x7C\x01\x0F\x0B\x15\x1F", {COL_DATE, CS_UTF8}, &random}); break;
        case 3: values.push_back({"step " + std::to_string(i), {COL_VARCHAR, CS_UTF8}, &step}); break;
        case 4: values.push_back({"AB   ", {COL_CHAR, CS_UTF8}, &random}); break;
        default: values.push_back({std::string(static_cast<size_t>(1 + i % 37), 'a' + i % 26), {COL_VARCHAR, CS_UTF8}, &random});
        }
    }
    return values;
}

TEST(MaskWorkers, BatchesOnSeveralThreadsEqualTheSameValuesInOrder)
{
    mask_settings ms;
    mask_settings_init(&ms);
    const mask_rule random = rule_of(MASK_RANDOM), step = rule_of(MASK_STEP);
    const std::vector<found_value> values = many_values(random, step);
    std::vector<found_value> in_order = values;
    mask_random rng{777};
    for (found_value& v : in_order) {
        mask_value(ms, *v.rule, v.target, reinterpret_cast<uint8_t*>(v.bytes.data()), v.bytes.size(), &rng);
    }
    // Batches of uneven sizes, handed over one after the other, with helpers and without.
    for (int threads : {3, 0}) {
        SCOPED_TRACE(threads);
        std::vector<found_value> masked = values;
        mask_workers workers(ms, threads);
        workers.set_generator(777);
        mask_batch batch = workers.take_batch();
        for (size_t i = 0; i < masked.size(); ++i) {
            mask_job& j = batch.jobs[batch.count++];
            j.bytes = reinterpret_cast<uint8_t*>(masked[i].bytes.data());
            j.length = static_cast<uint32_t>(masked[i].bytes.size());
            j.rule = masked[i].rule;
            j.target = masked[i].target;
            if (batch.count == mask_workers::batch_size() || i % 1000 == 999) {
                workers.submit(std::move(batch));
                batch = workers.take_batch();
            }
        }
        workers.submit(std::move(batch));
        EXPECT_EQ(workers.generator(), rng.state);
        workers.drain();
        for (size_t i = 0; i < masked.size(); ++i) ASSERT_EQ(masked[i].bytes, in_order[i].bytes) << i;
        // The generator goes on from a state set between batches.
        std::string again = values[5].bytes;
        workers.set_generator(42);
        batch = workers.take_batch();
        batch.jobs[0] = {reinterpret_cast<uint8_t*>(again.data()), &random, {COL_VARCHAR, CS_UTF8}, 0,
                         static_cast<uint32_t>(again.size()), 0, mask_job_kind::value};
        batch.count = 1;
        workers.submit(std::move(batch));
        mask_random expected{42};
        mask_random_skip(&expected, again.size());
        EXPECT_EQ(workers.generator(), expected.state);
        workers.drain();
        EXPECT_NE(again, values[5].bytes);
    }
}
