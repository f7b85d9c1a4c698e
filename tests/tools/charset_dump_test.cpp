// Dumps in every family of character sets: the fixture writer stores ids, names and text
// as Oracle does for that set.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/fixture_test_support.h"
#include "tests/values/charset_families.h"
#include "tests/values/charset_test_bytes.h"
#include "tools/fixture/fixture_charset.h"

void PrintTo(const charset_family& f, std::ostream* os) { *os << f.oracle_name; }

namespace {

std::string be16(int id) { return {static_cast<char>(id >> 8), static_cast<char>(id & 0xFF)}; }

std::string in_set(const oracle_charset* cs, const char* utf8)
{
    std::string out;
    EXPECT_EQ(convert_text(cs, utf8, &out), RTN_OK) << utf8;
    return out;
}

class FamilyDump : public testing::TestWithParam<charset_family> {};

std::string family_label(const testing::TestParamInfo<charset_family>& info) { return info.param.label; }

}  // namespace

TEST_P(FamilyDump, ClassicHeaderNamesAndRowsInTheSet)
{
    const charset_family& f = GetParam();
    const oracle_charset* cs = find_charset(f.oracle_name);
    ASSERT_NE(cs, nullptr);
    std::string dump = build_dump(family_description(f, "classic"));
    // Client, database and national ids after the header lines.
    EXPECT_NE(dump.find("\n" + be16(cs->id) + be16(cs->id) + be16(2000)), std::string::npos);
    std::string name = in_set(cs, f.name);
    EXPECT_NE(dump.find("VARCHAR2(40)"), std::string::npos);
    EXPECT_NE(dump.find("\"" + name + "\" VARCHAR2(40)"), std::string::npos) << hex_of(name);
    EXPECT_NE(dump.find("CREATE TABLE \"" + name + "\""), std::string::npos);
    // The value: its length in two bytes, low byte first, then the stored text.
    std::string stored = hex_bytes(f.stored_bytes);
    std::string value = std::string{static_cast<char>(stored.size()), '\0'} + stored;
    EXPECT_NE(dump.find(value), std::string::npos) << to_hex(stored);
}

TEST_P(FamilyDump, DataPumpDocumentsAndRowsInTheSet)
{
    const charset_family& f = GetParam();
    const oracle_charset* cs = find_charset(f.oracle_name);
    ASSERT_NE(cs, nullptr);
    std::string dump = build_dump(family_description(f, "datapump"));
    EXPECT_NE(dump.find(be16(cs->id) + "<?xml"), std::string::npos);
    EXPECT_NE(dump.find(std::string("<CHARSET>") + f.oracle_name + "</CHARSET>"), std::string::npos);
    EXPECT_NE(dump.find("<CHARSETID>" + std::to_string(cs->id) + "</CHARSETID><CHARSETFORM>1</CHARSETFORM>"),
              std::string::npos);
    EXPECT_NE(dump.find("<NAME>" + in_set(cs, f.name) + "</NAME>"), std::string::npos);
    // The value: one length byte, then the stored text.
    std::string stored = hex_bytes(f.stored_bytes);
    EXPECT_NE(dump.find(static_cast<char>(stored.size()) + stored), std::string::npos) << to_hex(stored);
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyDump, testing::ValuesIn(CHARSET_FAMILIES), family_label);
