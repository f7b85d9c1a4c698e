// LOB files of character LOBs come out in the run's character set, as the text columns
// do, from the set their bytes are stored in; binary LOBs keep their bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/codes.h"
#include "run_program.h"
#include "tools/fixture/fixture_file.h"

namespace {

struct lob_text_case {
    const char* what;
    const char* charset;      // database set of the dump
    const char* declaration;  // the LOB column
    const char* value;        // as the fixture takes it
    const char* out_charset;  // OUT_CHARSET, or "" for the default (Shift-JIS)
    std::string file;         // the LOB file's bytes
    bool classic_only = false;
};

const lob_text_case CASES[] = {
    // A single-byte database keeps CLOBs in its own set: the euro sign and accents of
    // code page 1252 become UTF-8.
    {"Western CLOB to UTF-8", "WE8MSWIN1252", "CLOB", "Crème €5", "UTF8", "Cr\xC3\xA8me \xE2\x82\xAC" "5"},
    // Cyrillic exists in code page 932: the default output holds it.
    {"Cyrillic CLOB to Shift-JIS", "CL8MSWIN1251", "CLOB", "Ёж", "", "\x84\x46\x84\x77"},
    {"Cyrillic CLOB to EUC-JP", "CL8MSWIN1251", "CLOB", "Ёж", "EUC", "\xA7\xA7\xA7\xD8"},
    // CLOBs of multibyte databases: UTF-16 in classic dumps, the database's set in Data
    // Pump dumps; a character beyond the BMP, and a 0x5C second byte in Shift-JIS.
    {"Korean CLOB to UTF-8", "KO16MSWIN949", "CLOB", "한국", "UTF8", "\xED\x95\x9C\xEA\xB5\xAD"},
    {"UTF-8 database CLOB to UTF-8", "AL32UTF8", "CLOB", "日本𠀋", "UTF8",
     "\xE6\x97\xA5\xE6\x9C\xAC\xF0\xA0\x80\x8B"},
    {"Japanese CLOB to Shift-JIS", "JA16SJIS", "CLOB", "日本表", "", "\x93\xFA\x96\x7B\x95\x5C"},
    {"Chinese CLOB to UTF-8", "ZHS16GBK", "CLOB", "乗\"中\"", "UTF8", "\xE4\xB9\x97\"\xE4\xB8\xAD\""},
    // Bytes that are no text in UTF-16 (an odd length) are replaced, not copied.
    {"cut UTF-16", "AL32UTF8", "CLOB", "hex:004100", "UTF8", "A\xEF\xBF\xBD", true},
    {"BLOB keeps its bytes", "WE8MSWIN1252", "BLOB", "80FF0022", "UTF8", std::string("\x80\xFF\x00\x22", 4)},
    {"BLOB keeps its bytes under Shift-JIS", "AL32UTF8", "BLOB", "D55CAD6D", "", "\xD5\x5C\xAD\x6D"},
};

std::string description(const lob_text_case& c, const std::string& flavour)
{
    std::string value = c.value;
    if (value.rfind("hex:", 0) != 0) {
        std::string quoted;
        for (char ch : value) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        value = "\"" + quoted + "\"";
    }
    return "dump " + flavour + "\ncharset " + c.charset + "\ntable SCOTT.DOCS\ncolumn ID NUMBER\ncolumn BODY " +
           c.declaration + "\nrow 1 | " + value + "\nrow 2 | NULL\n";
}

}  // namespace

TEST(LobTextFiles, CharacterLobsComeOutInTheOutputSet)
{
    const std::string dir = temp_folder();
    int n = 0;
    for (const lob_text_case& c : CASES) {
        for (const char* flavour : {"classic", "datapump"}) {
            if (c.classic_only && std::string(flavour) != "classic") continue;
            SCOPED_TRACE(std::string(c.what) + " " + flavour);
            const std::string run_dir = dir + "/" + std::to_string(++n);
            std::filesystem::create_directories(run_dir + "/lobs");
            std::string error;
            ASSERT_EQ(fixture_write_dump(run_dir + "/d.dmp", description(c, flavour), &error), RTN_OK) << error;
            std::vector<std::string> args{"FILE=" + run_dir + "/d.dmp", "TABLE=DOCS", "LOB_COLUMN_NAME=body",
                                          "LOB_FILE_DIRECTORY=" + run_dir + "/lobs"};
            if (c.out_charset[0] != '\0') args.push_back(std::string("OUT_CHARSET=") + c.out_charset);
            program_run run = run_program("quilcli", args);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(read_file(run_dir + "/lobs/1.lob"), c.file);
            EXPECT_FALSE(std::filesystem::exists(run_dir + "/lobs/2.lob"));
        }
    }
}

// Characters the output set lacks become "?" and are told at the run's end, as for text
// columns.
TEST(LobTextFiles, LostCharactersAreTold)
{
    const std::string dir = temp_folder();
    std::filesystem::create_directories(dir + "/lobs");
    std::string error;
    ASSERT_EQ(fixture_write_dump(dir + "/d.dmp",
                                 "dump datapump\ncharset WE8MSWIN1252\ntable SCOTT.DOCS\ncolumn ID NUMBER\n"
                                 "column BODY CLOB\nrow 1 | \"café\"\n",
                                 &error),
              RTN_OK)
        << error;
    program_run run = run_program(
        "quilcli", {"FILE=" + dir + "/d.dmp", "TABLE=DOCS", "LOB_COLUMN_NAME=BODY", "LOB_FILE_DIRECTORY=" + dir + "/lobs"},
        "C");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir + "/lobs/1.lob"), "caf?");
    EXPECT_EQ(run.err,
              "WARNING: 1 values or names held characters the output character set lacks; they were written as \"?\". "
              "OUT_CHARSET=UTF8 writes every character.\n");
}
