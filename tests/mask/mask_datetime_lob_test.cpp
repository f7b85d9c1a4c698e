/*
 * Checks the masking of date bytes and LOB chunks, and the check that says which column types may
 * have a rule. Date cases encode a text with the fixture encoders, mask a copy of the bytes with a
 * freshly seeded generator, and compare the result with the encoding of the wanted date or with
 * limits on it. LOB cases mask one buffer chunk by chunk, handing over the running offset as a
 * reader of the LOB would. Type cases compare return codes and, for refused types, the start of
 * the message.
 */
#include <gtest/gtest.h>

#include <string>

#include "mask/mask_value.h"
#include "tools/fixture/oracle_encoders.h"

namespace {

// Encodes the text in the layout of the given type. The three tests exclude each other, so a type
// other than these gives an empty string.
byte_string datetime(int type, const char* text)
{
    oracle_datetime dt{};
    EXPECT_EQ(parse_datetime(text, &dt), RTN_OK) << text;
    byte_string b;
    if (type == COL_DATE) encode_date(dt, &b);
    if (type == COL_TIMESTAMP) encode_timestamp(dt, &b);
    if (type == COL_TIMESTAMP_TZ) encode_timestamp_tz(dt, &b);
    return b;
}

// The fill date differs from 2024-01-15, the date being masked, in year, month and day, so a part
// left unfilled shows.
mask_settings settings()
{
    mask_settings ms;
    mask_settings_init(&ms);
    ms.fill_year = 2000;
    ms.fill_month = 3;
    ms.fill_day = 1;
    return ms;
}

// The bytes come in by value and are masked in place, so the caller's own string stays as it was
// for comparison. The generator is seeded anew on each call, which makes a result depend on the
// arguments alone.
byte_string masked(int type, int method, byte_string b, uint64_t seed = 3)
{
    mask_rule rule{};
    rule.method = method;
    mask_random rng;
    mask_random_seed(&rng, seed);
    mask_value(settings(), rule, mask_target{type, CS_UTF8}, b.data(), b.size(), &rng);
    return b;
}

}  // namespace

TEST(MaskDatetime, FillAndRandom)
{
    EXPECT_EQ(masked(COL_DATE, MASK_FILL, datetime(COL_DATE, "2024-01-15 10:20:30")),
              datetime(COL_DATE, "2000-03-01 00:00:00"));
    // Fractions and zone bytes stay; FILL sets midnight.
    byte_string ts = datetime(COL_TIMESTAMP_TZ, "2024-01-15 10:20:30.123456789 +09:00");
    byte_string filled = masked(COL_TIMESTAMP_TZ, MASK_FILL, ts);
    byte_string want = datetime(COL_TIMESTAMP_TZ, "2000-03-01 00:00:00.123456789 +09:00");
    EXPECT_EQ(filled, want);

    for (int type : {COL_DATE, COL_TIMESTAMP, COL_TIMESTAMP_TZ}) {
        byte_string in = datetime(type, "2024-01-15 10:20:30.5 +01:00");
        for (uint64_t seed = 0; seed < 200; ++seed) {
            byte_string out = masked(type, MASK_RANDOM, in, seed);
            ASSERT_EQ(out.size(), in.size());
            // Oracle stores century and year of the century with 100 added to each: 2024 is 120,
            // 124, and (120 - 100) * 100 + 124 - 100 gives 2024 again.
            int year = (out[0] - 100) * 100 + out[1] - 100;
            EXPECT_TRUE(year >= 1970 && year <= 2036) << year;
            // A day of at most 28 exists in every month, so month and day can be drawn apart
            // without making an impossible date.
            EXPECT_TRUE(out[2] >= 1 && out[2] <= 12 && out[3] >= 1 && out[3] <= 28);
            EXPECT_TRUE(std::equal(in.begin() + 4, in.end(), out.begin() + 4));  // time, fraction, zone
        }
    }
    // STEP and FIRST change no date; a DATE shorter than seven bytes stays.
    byte_string date = datetime(COL_DATE, "2024-01-15");
    EXPECT_EQ(masked(COL_DATE, MASK_STEP, date), date);
    EXPECT_EQ(masked(COL_DATE, MASK_FIRST, date), date);
    byte_string cut(date.begin(), date.begin() + 6);
    EXPECT_EQ(masked(COL_DATE, MASK_FILL, cut), cut);
}

TEST(MaskLob, ChunksAreFilledWhole)
{
    mask_settings ms = settings();
    ms.mask_blob_byte = 0xA5;
    struct {
        int type;
        int cs;
        std::string expected;  // the three chunks of 3, 4 and 1 bytes, joined
    } cases[] = {
        {COL_BLOB, CS_UTF16, std::string(8, '\xA5')},
        // UTF-16 by the LOB's byte offset: a character split between chunks stays whole
        {COL_CLOB, CS_UTF16, "\x25\xCF\x25\xCF\x25\xCF\x25\xCF"},
        {COL_NCLOB, CS_UTF16, "\x25\xCF\x25\xCF\x25\xCF\x25\xCF"},
        // a CLOB in a single-byte character set has odd chunks of its own characters
        {COL_CLOB, CS_OTHER, std::string(8, '*')},
        {COL_CLOB, CS_UTF8, std::string(8, '*')},
        // LONG RAW is accepted under a rule and never masked
        {COL_LONG_RAW, CS_UTF16, "abcdefgh"},
    };
    for (const auto& c : cases) {
        std::string lob = "abcdefgh";
        uint64_t offset = 0;
        for (size_t size : {3, 4, 1}) {
            mask_lob_chunk(ms, mask_target{c.type, c.cs}, reinterpret_cast<uint8_t*>(lob.data() + offset), size, offset);
            offset += size;
        }
        EXPECT_EQ(lob, c.expected) << "type " << c.type << " charset " << c.cs;
    }
}

TEST(MaskValue, TypesWithoutAMaskAreRefused)
{
    struct {
        int type;
        const char* text;
        int rc;
    } cases[] = {
        {COL_RAW, "RAW(16)", RTN_UNSUPPORTED},       {COL_LONG, "LONG", RTN_UNSUPPORTED},
        {COL_ROWID, "ROWID", RTN_UNSUPPORTED},        {COL_BINARY_DOUBLE, "BINARY_DOUBLE", RTN_UNSUPPORTED},
        {COL_INTERVAL_DAY_SECOND, "INTERVAL DAY(2) TO SECOND(6)", RTN_UNSUPPORTED},
        {COL_XMLTYPE, "XMLTYPE", RTN_UNSUPPORTED},    {COL_NOT_SUPPORT, "UNKNOWN", RTN_UNSUPPORTED},
        {COL_VARCHAR, "VARCHAR2(10)", RTN_OK},        {COL_NCHAR, "NCHAR(2)", RTN_OK},
        {COL_FLOAT, "FLOAT", RTN_OK},                 {COL_TIMESTAMP_LOCAL_TZ, "TIMESTAMP(6) WITH LOCAL TIME ZONE", RTN_OK},
        {COL_NCLOB, "NCLOB", RTN_OK},                 {COL_LONG_RAW, "LONG RAW", RTN_OK},
    };
    for (const auto& c : cases) {
        column col{};
        col.type = c.type;
        std::snprintf(col.type_text, sizeof col.type_text, "%s", c.text);
        char message[TABLE_MESSAGE_SIZE] = {};
        EXPECT_EQ(mask_check_type(col, message, sizeof message), c.rc) << c.text;
        if (c.rc != RTN_OK) {
            // the message is Shift-JIS: compare the part around the type text
            EXPECT_EQ(std::string(message).rfind(std::string("ERROR: ") + c.text, 0), 0u) << message;
        }
    }
}
