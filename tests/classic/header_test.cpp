// The classic header: version, user, mode and the three character-set ids after the
// seven text lines.
#include <gtest/gtest.h>

#include <memory>

#include "classic/classic_header.h"
#include "core/diagnostics.h"
#include "dump_builder.h"

namespace {

// Checks how classic_header_parse fills the dump, table and classic_release structures, and how
// e2c_state_dump_to prints a row. dump_builder makes the bytes of a dump from three character-set
// ids, and the tests cut off the header and parse it in memory from offset 3. The client, database
// and national ids come back as env_charset, tbl_charset and nls_charset. The printing test needs
// no dump and reads its text back from a temporary stream.
struct charset_case {
    int client;
    int database;
    int national;
    int env;
    int tbl;
    int nls;
};

// The position of an id matters as well as its value: 0x07D0 gives CS_UTF16 as the national id but
// CS_OTHER as the client id. Several ids come out as CS_ORACLE plus the id itself, so 0x00B2 gives
// CS_ORACLE + 178.
const charset_case CHARSET_CASES[] = {
    {0x0001, 0x0369, 0x07D0, CS_ORACLE + 1, CS_UTF8, CS_UTF16},  // US7ASCII, AL32UTF8, AL16UTF16
    {0x0340, 0x0340, 0x07D0, CS_SJIS, CS_SJIS, CS_UTF16},   // JA16SJIS
    {0x0346, 0x0369, 0x07D0, CS_SJIS, CS_UTF8, CS_UTF16},   // JA16SJISTILDE client
    {0x033E, 0x0345, 0x0367, CS_EUC, CS_EUC, CS_UTF8},      // JA16EUC, JA16EUCTILDE, UTF8
    // WE8MSWIN1252, WE8ISO8859P1 (national too: an 8.1 export)
    {0x00B2, 0x001F, 0x001F, CS_ORACLE + 178, CS_ORACLE + 31, CS_ORACLE + 31},
    {0x034E, 0x0354, 0x07D0, CS_ORACLE + 846, CS_ORACLE + 852, CS_UTF16},  // KO16MSWIN949, ZHS16GBK
    {0x000A, 0x0369, 0x07D0, CS_OTHER, CS_UTF8, CS_UTF16},  // a low byte that is a line feed (no set of ours)
    {0x07D0, 0x0369, 0x07D0, CS_OTHER, CS_UTF8, CS_UTF16},  // AL16UTF16 holds no client text
};

class HeaderCharsets : public testing::TestWithParam<charset_case> {};

TEST_P(HeaderCharsets, ComeFromTheSixBytesAfterTheTextLines)
{
    const charset_case& c = GetParam();
    dump_builder b(c.client, c.database, c.national);
    // Parsing starts 3 bytes in, so three zero bytes are added to keep CLASSIC_HEADER_SIZE bytes
    // readable from there.
    std::string head = b.bytes.substr(0, CLASSIC_HEADER_SIZE) + std::string(3, '\0');
    dump dp{};
    classic_release rel;
    auto tbl = std::make_unique<table>();
    ASSERT_EQ(classic_header_parse(reinterpret_cast<const unsigned char*>(head.data()) + 3, &dp, tbl.get(), &rel),
              RTN_OK);
    EXPECT_EQ(dp.env_charset, c.env);
    EXPECT_EQ(dp.tbl_charset, c.tbl);
    EXPECT_EQ(dp.nls_charset, c.nls);
    EXPECT_EQ(rel.version, 11);
    EXPECT_EQ(rel.export_mode, EXPORT_USERS);
    EXPECT_EQ(dp.dump_type, DUMP_KIND_CLASSIC);
    EXPECT_STREQ(tbl->owner, "SCOTT");
}

INSTANTIATE_TEST_SUITE_P(Ids, HeaderCharsets, testing::ValuesIn(CHARSET_CASES));

TEST(Header, DirectPathLineInFrontOfTheSignature)
{
    std::string head = dump_builder().bytes.substr(0, CLASSIC_HEADER_SIZE);
    head.insert(3, "D\n");
    // The insertion has already added two bytes, so one zero byte more leaves a full
    // CLASSIC_HEADER_SIZE after offset 3.
    head.resize(CLASSIC_HEADER_SIZE + 3, '\0');
    dump dp{};
    classic_release rel;
    auto tbl = std::make_unique<table>();
    ASSERT_EQ(classic_header_parse(reinterpret_cast<const unsigned char*>(head.data()) + 3, &dp, tbl.get(), &rel),
              RTN_OK);
    EXPECT_EQ(dp.dump_type, DUMP_KIND_CLASSIC_DIRECT);
    EXPECT_EQ(rel.version, 11);
    EXPECT_EQ(dp.tbl_charset, CS_UTF8);
}

TEST(StateDump, RowLinesShowSixteenBytesEach)
{
    option opt{};
    dump dp{};
    auto tbl = std::make_unique<table>();
    unsigned char row[32];
    for (int i = 0; i < 32; ++i) {
        row[i] = static_cast<unsigned char>(i == 17 ? 'A' : i);
    }
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    e2c_state_dump_to(out, "HERE", &opt, &dp, tbl.get(), row, 20);
    std::rewind(out);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out) != nullptr) {
        text += buf;
    }
    std::fclose(out);
    EXPECT_EQ(text.rfind("POSITION HERE\n", 0), 0u);
    EXPECT_NE(text.find("record_length     = 0\n"), std::string::npos);
    size_t rows = text.find("CURRENT REOCRD DUMP");
    ASSERT_NE(rows, std::string::npos);
    EXPECT_EQ(text.substr(text.find('\n', rows) + 1),
              "00000000: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f  ................\n"
              "00000010: 10 41 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f  .A..............\n");
}

}  // namespace
