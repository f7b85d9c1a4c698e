// Random bytes through every route: nothing may read or write out of bounds (the
// sanitizer build watches), and every result must be well formed in its target set.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/charset_convert.h"
#include "values/charset_lead.h"

namespace {

constexpr int CODES[] = {CS_UNKNOWN, CS_JIS, CS_SJIS, CS_EUC, CS_UTF8, CS_UTF16, CS_OTHER};

// Bytes biased towards the ones that start, continue or end multibyte characters.
std::string random_text(std::mt19937& rng)
{
    static const unsigned char interesting[] = {0x00, 0x1B, 0x24, 0x28, 0x42, 0x40, 0x5C, 0x7E, 0x7F, 0x80,
                                                0x81, 0x8E, 0x8F, 0x9F, 0xA0, 0xA1, 0xBF, 0xC0, 0xDF, 0xE0,
                                                0xED, 0xEF, 0xF0, 0xF4, 0xFA, 0xFC, 0xFD, 0xFF, 0xD8, 0xDC};
    std::string text(rng() % 40, '\0');
    for (char& c : text) {
        unsigned r = rng();
        c = static_cast<char>(r % 3 == 0 ? interesting[(r >> 8) % std::size(interesting)] : (r >> 8) & 0xFF);
    }
    return text;
}

// No lead byte stands alone in a Shift-JIS result, no byte from 0x80 up in an EUC-JP
// result; UTF-8 results decode back to themselves; UTF-16 results hold whole units.
void expect_well_formed(int to, const std::string& out, const std::string& why)
{
    if (to == CS_UTF16) {
        EXPECT_EQ(out.size() % 2, 0u) << why;
        return;
    }
    if (to == CS_UTF8) {
        std::string again = out;
        qln_convert_charset(CS_UTF8, CS_UTF16, again);
        qln_convert_charset(CS_UTF16, CS_UTF8, again);
        EXPECT_EQ(to_hex(again), to_hex(out)) << why;
        return;
    }
    if (to != CS_SJIS && to != CS_EUC) return;
    for (size_t pos = 0; pos < out.size();) {
        size_t n = qln_char_size(to, out, pos);
        auto b = static_cast<unsigned char>(out[pos]);
        bool sjis_lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        bool lone = n == 1 && (to == CS_SJIS ? sjis_lead : b >= 0x80);
        EXPECT_FALSE(lone) << why << " at " << pos << ": " << to_hex(out);
        pos += n;
    }
}

}  // namespace

TEST(CharsetRandom, EveryRouteStaysInBoundsAndWellFormed)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 400; ++round) {
        std::string in = random_text(rng);
        for (int from : CODES) {
            for (int to : CODES) {
                std::string out = in;
                ASSERT_EQ(qln_convert_charset(from, to, out), RTN_OK);
                bool converts = from != to && from >= CS_JIS && from <= CS_UTF16 && to >= CS_JIS && to <= CS_UTF16;
                // JIS copies bytes outside its runs as they stand
                if (converts && !(from == CS_JIS && to == CS_SJIS)) {
                    expect_well_formed(to, out, std::to_string(from) + " -> " + std::to_string(to) + " of " + to_hex(in));
                }
            }
        }
    }
}

// The fixed-buffer form either gives the same text as the growing form or refuses and
// leaves the buffer alone.
TEST(CharsetRandom, FixedBufferMatchesGrowingForm)
{
    std::mt19937 rng(17);
    for (int round = 0; round < 2000; ++round) {
        std::string in = random_text(rng);
        int from = CODES[rng() % std::size(CODES)];
        int to = CODES[rng() % std::size(CODES)];
        std::string expected = in;
        qln_convert_charset(from, to, expected);
        size_t capacity = in.size() + rng() % (in.size() * 3 + 3);
        std::string buffer(capacity, '\x55');
        std::memcpy(buffer.data(), in.data(), in.size());
        auto length = static_cast<int32_t>(in.size());
        int rc = qln_convert_charset_buffer(from, to, buffer.data(), &length, capacity);
        if (rc == RTN_OK) {
            EXPECT_EQ(to_hex(buffer.substr(0, static_cast<size_t>(length))), to_hex(expected));
        } else {
            ASSERT_EQ(rc, RTN_OVERFLOW);
            EXPECT_EQ(static_cast<size_t>(length), in.size());
            EXPECT_EQ(buffer.substr(0, in.size()), in);
            EXPECT_GT(expected.size() + (to == CS_UTF16 ? 2 : 1), capacity);
        }
    }
}
