// quilcli on a dump of each family of character sets: the text and the names come out
// whole in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "core/codes.h"
#include "run_program.h"
#include "tests/values/charset_families.h"
#include "tools/fixture/fixture_file.h"

namespace {

std::string csv_field(const char* text)
{
    std::string quoted = "\"";
    for (const char* p = text; *p != '\0'; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    return quoted + "\"";
}

}  // namespace

// Disabled: the readers still mark these sets CS_OTHER; the typed column plans bring the converters.
TEST(QuilcliCharsets, DISABLED_EveryFamilyComesOutWholeInUtf8)
{
    std::string dir = temp_folder();
    for (const charset_family& f : CHARSET_FAMILIES) {
        for (const char* flavour : {"classic", "datapump"}) {
            SCOPED_TRACE(std::string(f.oracle_name) + " " + flavour);
            std::string path = dir + "/" + f.label + "_" + flavour + ".dmp";
            std::string error;
            ASSERT_EQ(fixture_write_dump(path, family_description(f, flavour), &error), RTN_OK) << error;
            program_run csv = run_program("quilcli", {"FILE=" + path, "TABLE=SCOTT.T", "OUT_CHARSET=UTF8"});
            EXPECT_EQ(csv.status, 0) << csv.err;
            EXPECT_EQ(csv.out, std::string("ID,") + f.name + "\n\"1\"," + csv_field(f.text) + "\n");
            program_run list = run_program("quilcli", {"FILE=" + path, "LIST=Y"}, "C.UTF-8");
            EXPECT_EQ(list.status, 0) << list.err;
            EXPECT_NE(list.out.find(f.name), std::string::npos) << list.out;
        }
    }
}
