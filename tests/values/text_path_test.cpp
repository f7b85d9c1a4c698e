/*
 * Checks that splitting a path leaves the name in the path argument and puts the part before the
 * last separator into directory, and that a double-byte character holding 0x5C is not split.
 */
#include <gtest/gtest.h>

#include "core/codes.h"
#include "tests/values/charset_test_bytes.h"
#include "values/text_path.h"

TEST(TextPath, SplitsAtTheLastSeparatorOfItsOwn)
{
    struct {
        int code;
        const char* path;
        int rc;
        const char* directory;
        const char* name;
    } cases[] = {
        {CS_SJIS, "C:\\tools\\quilcli.exe", 1, "C:\\tools", "quilcli.exe"},
        {CS_SJIS, "/usr/local/bin/quilcli", 1, "/usr/local/bin", "quilcli"},
        {CS_SJIS, "dir/sub\\file", 1, "dir/sub", "file"},
        {CS_SJIS, "\\file", 1, "", "file"},
        {CS_SJIS, "dir\\", 1, "dir", ""},
        {CS_SJIS, "quilcli.exe", 0, "(unset)", "quilcli.exe"},
        // "C:\表\a": the 0x5C inside 表 (0x95 0x5C) is no separator
        {CS_SJIS, "C:\\\x95\x5C\\a", 1, "C:\\\x95\x5C", "a"},
        {CS_SJIS, "\x95\x5C" "a", 0, "(unset)", "\x95\x5C" "a"},
        // read as single bytes, the same path splits inside the character
        {CS_OTHER, "\x95\x5C" "a", 1, "\x95", "a"},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        // A marker no case expects from a real split: a path without a separator returns 0 and
        // must leave directory untouched, which an empty start value could not show.
        std::string directory = "(unset)";
        EXPECT_EQ(qln_split_path(c.code, path, directory), c.rc) << to_hex(c.path);
        EXPECT_EQ(directory, c.directory) << to_hex(c.path);
        EXPECT_EQ(path, c.name) << to_hex(c.path);
    }
}
