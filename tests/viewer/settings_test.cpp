// The settings file: what each key does when read, and the bytes written.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/console_text.h"
#include "tests/apps/run_program.h"
#include "viewer/settings_store.h"
#include "viewer/viewer_settings.h"

namespace {

// The exact bytes written from untouched defaults: a section line, then the keys in alphabetical
// order with quoted values and CRLF line ends. A new key or a changed default has to be entered
// here, and two tests compare against it.
const char* const kDefaultFile =
    "[Quillon]\r\n"
    "DATE_FORMAT=\"0\"\r\n"
    "DEBUG=\"FALSE\"\r\n"
    "IS_HEADER=\"TRUE\"\r\n"
    "IS_TYPE=\"FALSE\"\r\n"
    "LAUNCH_EXCEL=\"TRUE\"\r\n"
    "LIMIT=\"UNLIMITED\"\r\n"
    "OUTPUT=\"EXCEL\"\r\n"
    "TABLE=\"SELECT\"\r\n"
    "THUMBNAIL=\"TRUE\"\r\n"
    "THUMBNAIL_SIZE=\"SMALL\"\r\n";

// Ties option_setup and option_teardown to a scope. Hand it on by pointer: a copy would run the
// teardown a second time on the same field values.
struct read_options {
    option opt{};
    read_options() { option_setup(&opt); }
    ~read_options() { option_teardown(&opt); }
};

// Passes the text through a real file, since settings_read takes a path. The result is a copy,
// while r keeps the option its destructor tears down, so keep r alive as long as the copy is in
// use.
option read_text(const std::string& text, read_options* r)
{
    std::string dir = temp_folder();
    write_file(dir + "/Quillon.ini", text);
    settings_read(&r->opt, dir + "/Quillon.ini");
    std::filesystem::remove_all(dir);
    return r->opt;
}

}  // namespace

TEST(ViewerSettings, DefaultsWrittenAsTenSortedKeys)
{
    // Reading a file that does not exist leaves the defaults from option_setup as they are.
    read_options r;
    settings_read(&r.opt, "/nonexistent/Quillon.ini");
    EXPECT_EQ(settings_file_text(&r.opt), kDefaultFile);
    // Read back, the file gives the same file again.
    read_options again;
    read_text(kDefaultFile, &again);
    EXPECT_EQ(settings_file_text(&again.opt), kDefaultFile);
}

TEST(ViewerSettings, EachKeyAndItsValues)
{
    // The pointer to member lets one loop check any int field. Some rows need care: DATE_FORMAT
    // "1" is stored as 2, an unknown THUMBNAIL_SIZE gives 0, and in the [Other] row the section
    // name is disregarded while a lone \n or \r ends a line.
    struct {
        const char* text;
        int option::*field;
        long long expected;
    } cases[] = {
        {"TABLE=all", &option::out_mode, OUT_MODE_ALL},  // values ignore case
        {"TABLE=\"SELECT\"", &option::out_mode, OUT_MODE_TABLE},
        {"TABLE=FIRST", &option::out_mode, OUT_MODE_FIRST},
        {"table=ALL", &option::out_mode, OUT_MODE_TABLE},  // keys do not: the default stays
        {"THUMBNAIL=false", &option::is_thumbnail, FLAG_NO},
        {"THUMBNAIL_SIZE=Large", &option::thumbnail_size, 2},
        {"THUMBNAIL_SIZE=MEDIUM", &option::thumbnail_size, 1},
        {"THUMBNAIL_SIZE=huge", &option::thumbnail_size, 0},
        {"OUTPUT=csv", &option::out_method, OUT_METHOD_TEXT},
        {"IS_HEADER=no", &option::is_header, FLAG_NO},
        {"IS_TYPE=TRUE", &option::is_type_row, FLAG_YES},
        {"LAUNCH_EXCEL=FALSE", &option::is_launch_excel, FLAG_NO},
        {"DATE_FORMAT=\"1\"", &option::date_format, 2},
        {"DEBUG=true", &option::is_debug, 1},
        {"# TABLE=ALL\r\n; TABLE=ALL", &option::out_mode, OUT_MODE_TABLE},  // comments
        {"[Other]\nTABLE=ALL\rTABLE=FIRST", &option::out_mode, OUT_MODE_ALL},  // first value wins
        {"TABLE = ALL extra", &option::out_mode, OUT_MODE_TABLE},  // another shape: skipped
    };
    for (const auto& c : cases) {
        // A fresh option per case, so a row that expects the default is not met by a value left
        // from the row before.
        read_options r;
        option o = read_text(c.text, &r);
        EXPECT_EQ(o.*(c.field), c.expected) << c.text;
    }
}

// A LIMIT in the file is passed over when read, and -1 stands for unlimited, yet a limit set
// during the session is still written out.
TEST(ViewerSettings, RowLimitAlwaysStartsUnlimited)
{
    read_options r;
    option o = read_text("LIMIT=\"10000\"\r\n", &r);
    EXPECT_EQ(o.max_rows, -1);
    o.max_rows = 100000;
    EXPECT_NE(settings_file_text(&o).find("LIMIT=\"100000\"\r\n"), std::string::npos);
}

TEST(SettingsStore, QuotedValuesKeepLineBreaksAndShiftJis)
{
    settings_store store;
    std::string sjis = utf8_to_sjis("表示");
    // The first character of the Shift-JIS text has a backslash as its second byte, which a parser
    // handling escapes byte by byte would trip over. C=3 has no line end, so the last line must
    // count without one.
    settings_parse(&store, "A=\"one\r\ntwo\"\nB=" + sjis + "\n" + std::string(20000, 'x') + "\nC=3");
    std::string v;
    ASSERT_EQ(settings_get(store, "A", &v), RTN_OK);
    EXPECT_EQ(v, "one\r\ntwo");
    ASSERT_EQ(settings_get(store, "B", &v), RTN_OK);
    EXPECT_EQ(v, sjis);
    ASSERT_EQ(settings_get(store, "C", &v), RTN_OK);  // an overlong line is passed over
    // Keys are matched with case, so "c" does not find C.
    EXPECT_EQ(settings_get(store, "c", &v), RTN_NOTFOUND);
    // A key of 81 characters is too long and is refused with RTN_OVERFLOW.
    EXPECT_EQ(settings_set(&store, std::string(81, 'k'), "v"), RTN_OVERFLOW);
}

TEST(ViewerSettings, WriteMakesTheFolderAndReportsAnUnwritableOne)
{
    std::string dir = temp_folder();
    read_options r;
    settings_read(&r.opt, dir + "/none.ini");
    // Neither a nor b exists yet, so the write has to create both levels.
    ASSERT_EQ(settings_write(&r.opt, dir + "/a/b/Quillon.ini"), RTN_OK);
    EXPECT_EQ(read_file(dir + "/a/b/Quillon.ini"), kDefaultFile);
    // A plain file stands where the folder should be, so the folder cannot be made. Unlike a
    // read-only folder, this fails for root as well.
    write_file(dir + "/file", "x");
    EXPECT_EQ(settings_write(&r.opt, dir + "/file/Quillon.ini"), RTN_OPEN);
    std::filesystem::remove_all(dir);
}

TEST(ViewerSettings, PathFollowsXdgConfigHome)
{
    // Copied into a string before any setenv, which may invalidate the pointer getenv returned.
    std::string saved_xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(settings_path(), "/x/conf/Quillon/Quillon.ini");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(settings_path(), "/home/u/.config/Quillon/Quillon.ini");
    // The variable was unset above, so one that was unset at the start stays that way.
    if (!saved_xdg.empty()) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    setenv("HOME", saved_home.c_str(), 1);
}
