// Damaged dumps: a refused row passes over its table, a cut file and a value that cannot
// be decoded fail with a message, and diagnostics write the state dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "classic_test_support.h"
#include "core/console_text.h"
#include "dump_builder.h"

namespace {

const std::string ONE = "\xc1\x02";

// Table BAD with a DATE of 8 bytes in its second row, then table GOOD.
std::string refused_row_dump()
{
    dump_builder b;
    b.table("BAD", "\"ID\" NUMBER, \"D\" DATE");
    b.data_header({{2, 22}, {12, 7}});
    b.value(ONE);
    b.value(std::string("\x78\x7c\x03\x05\x08\x09\x0a", 7));
    b.end_row();
    b.value(ONE);
    b.value(std::string("\x78\x7c\x03\x05\x08\x09\x0a\x0b", 8));
    b.end_row();
    b.end_table();
    b.table("GOOD", "\"ID\" NUMBER");
    b.data_header({{2, 22}});
    b.value(ONE);
    b.end_row();
    b.end_table();
    b.end_dump();
    return b.bytes;
}

TEST(RefusedRow, PassesOverItsTableOnly)
{
    temp_folder folder;
    classic_run all;
    std::string said;
    EXPECT_EQ(convert_all(all, folder, refused_row_dump(), &said), RTN_ERROR);
    EXPECT_NE(said.find("テーブル名: (BAD) カラム名: (D)"), std::string::npos) << said;
    EXPECT_NE(all.message.find("BAD"), std::string::npos) << all.message;
    EXPECT_EQ(read_file(folder.file("GOOD.csv")), "ID\r\n\"1\"\r\n");

    // The listing keeps the damaged table, marked, with the rows read before the damage.
    classic_run list;
    std::string listing;
    EXPECT_EQ(list_dump(list, folder, refused_row_dump(), &listing), RTN_ERROR);
    ASSERT_EQ(list.cat.entry_ct, 2);
    EXPECT_STREQ(list.cat.entries[0].name, "BAD");
    EXPECT_TRUE(list.cat.entries[0].damaged);
    EXPECT_EQ(list.cat.entries[0].rows, 1u);
    EXPECT_FALSE(list.cat.entries[1].damaged);
    EXPECT_NE(listing.find("テーブル=BAD 件数=1 (破損)\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("テーブル=GOOD 件数=1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\n読み込みエラー 抽出可能テーブル数=2\n"), std::string::npos) << listing;
    EXPECT_NE(list.message.find("(1) テーブル名: (SCOTT.BAD)"), std::string::npos) << list.message;
}

// Two damaged tables in one run: both are named at its end, the sound one is written.
TEST(RefusedRow, EveryDamagedTableIsNamed)
{
    dump_builder b;
    for (const char* name : {"BAD1", "OK", "BAD2"}) {
        b.table(name, "\"D\" DATE");
        b.data_header({{12, 7}});
        b.value(std::string("\x78\x7c\x03\x05\x08\x09\x0a", std::string(name) == "OK" ? 7 : 8));
        b.end_row();
        b.end_table();
    }
    b.end_dump();
    temp_folder folder;
    classic_run all;
    EXPECT_EQ(convert_all(all, folder, b.bytes), RTN_ERROR);
    EXPECT_NE(all.message.find("(2) テーブル名: (SCOTT.BAD1) (SCOTT.BAD2)"), std::string::npos) << all.message;
    EXPECT_EQ(read_file(folder.file("OK.csv")), "D\r\n\"2024/03/05\"\r\n");
}

// Damage that leaves the row stream readable: the table's later rows would be lost or
// taken for statements without a word. Each case damages the second of three rows of BAD.
TEST(RefusedRow, ForgedWordsAndLengthsMarkTheTableDamaged)
{
    const struct {
        const char* what;
        void (*damage)(dump_builder&);
    } cases[] = {
        {"LONG word where no LONG column stands", [](dump_builder& b) { b.word(0xFF00); }},
        {"length beyond the descriptor's maximum", [](dump_builder& b) { b.value(std::string(40, 'x')); }},
        {"end word in the middle of the rows", [](dump_builder& b) { b.word(0xFFFF); }},
    };
    for (const auto& c : cases) {
        dump_builder b;
        b.table("BAD", "\"ID\" NUMBER, \"V\" VARCHAR2(3)");
        b.data_header({{2, 22}, {1, 3}});
        b.value(ONE);
        b.value("abc");
        b.end_row();
        b.value(ONE);
        c.damage(b);
        b.value("abc");
        b.end_row();
        b.value(ONE);
        b.value("abc");
        b.end_row();
        b.end_table();
        b.table("GOOD", "\"ID\" NUMBER");
        b.data_header({{2, 22}});
        b.value(ONE);
        b.end_row();
        b.end_table();
        b.end_dump();
        temp_folder folder;
        classic_run all;
        EXPECT_EQ(convert_all(all, folder, b.bytes), RTN_ERROR) << c.what;
        EXPECT_NE(all.message.find("BAD"), std::string::npos) << c.what << ": " << all.message;
        EXPECT_EQ(read_file(folder.file("GOOD.csv")), "ID\r\n\"1\"\r\n") << c.what;
    }
}

// A descriptor of a type the reader does not know is read like the one before it; the
// warning says which table and column hold it.
TEST(UnknownType, WarningNamesTheTableAndColumn)
{
    dump_builder b;
    b.table("ODD", "\"ID\" NUMBER, \"X\" NUMBER");
    b.data_header({{2, 22}, {5, 22}});
    b.value(ONE);
    b.value(ONE);
    b.end_row();
    b.end_table();
    temp_folder folder;
    b.end_dump();
    write_file(folder.file("d.dmp"), b.bytes);
    classic_run r;
    r.dump_file(folder.file("d.dmp"));
    r.out_file(folder.file("out.csv"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.run(), RTN_OK) << r.message;
    std::string said = console_to_utf8(testing::internal::GetCapturedStderr());
    EXPECT_NE(said.find("\"05\") テーブル名: (ODD) カラム名: (X)"), std::string::npos) << said;
    EXPECT_EQ(joined_lines(read_file(folder.file("out.csv"))), "ID,X|\"1\",\"1\"");
}

// A dump that ends before exp's closing records has been cut short, wherever the cut
// falls: inside a row, between tables, before any table data. The rows read are kept.
TEST(TruncatedDump, FailsWithTheOffsetAfterTheWholeRows)
{
    dump_builder b;
    b.table("T", "\"ID\" NUMBER, \"NAME\" VARCHAR2(10)");
    b.data_header({{2, 22}, {1, 10}});
    b.value(ONE);
    b.value("one");
    b.end_row();
    b.value("\xc1\x03");
    b.value("two");
    b.end_row();
    b.end_table();
    const size_t second_row = b.bytes.rfind("\xc1\x03") - 2;
    const size_t after_table = b.bytes.size();
    b.table("U", "\"ID\" NUMBER");
    const size_t before_data = b.bytes.size() - 5;
    b.data_header({{2, 22}});
    b.value(ONE);
    b.end_row();
    b.end_table();
    b.end_dump();
    const std::string whole = b.bytes;
    const std::string one = "ID,NAME\r\n\"1\",\"one\"\r\n";
    const std::string both = one + "\"2\",\"two\"\r\n";
    const struct {
        size_t cut;
        std::string t_csv;
    } cases[] = {
        {second_row + 1, one},
        {second_row + 5, one},
        {after_table, both},
        {before_data, both},
        {whole.size() - 7, both},  // inside the closing records
    };
    for (const auto& c : cases) {
        temp_folder folder;
        classic_run r;
        EXPECT_EQ(convert_all(r, folder, whole.substr(0, c.cut)), RTN_READ) << c.cut;
        EXPECT_EQ(r.message.substr(0, r.message.find('\n')),
                  "ERROR: ダンプファイル読み込みエラー (\"" + folder.file("d.dmp") + "\") 終了レコードの前(" +
                      std::to_string(c.cut) + "バイト目)でファイルが終わっています。")
            << c.cut;
        EXPECT_EQ(read_file(folder.file("T.csv")), c.t_csv) << c.cut;
        // The table cut inside its rows is named as damaged.
        EXPECT_EQ(r.message.find("テーブル名: (SCOTT.T)") != std::string::npos, c.cut < after_table) << r.message;
    }
    classic_run whole_run;
    temp_folder folder;
    EXPECT_EQ(convert_all(whole_run, folder, whole), RTN_OK) << whole_run.message;
}

TEST(TruncatedDump, HeaderProblemsHaveTheirOwnMessages)
{
    temp_folder folder;
    std::string header = dump_builder().bytes;
    std::string no_signature = header;
    no_signature.replace(no_signature.find("EXPORT:"), 7, "IMPORT:");
    const struct {
        std::string bytes;
        int rc;
        std::string message;
    } cases[] = {
        {header.substr(0, 255), RTN_READ, "ERROR: ダンプファイル読込エラー (\"" + folder.file("h.dmp") + "\")"},
        {no_signature, RTN_FORMAT, "ERROR: ダンプファイルヘッダ書式エラー"},
    };
    for (const auto& c : cases) {
        write_file(folder.file("h.dmp"), c.bytes);
        classic_run r;
        r.dump_file(folder.file("h.dmp"));
        EXPECT_EQ(r.run(), c.rc);
        EXPECT_EQ(r.message, c.message);
    }
    classic_run missing;
    missing.dump_file(folder.file("none.dmp"));
    EXPECT_EQ(missing.run(), RTN_OPEN);
    EXPECT_EQ(missing.message, "ERROR: ダンプファイルオープンエラー (\"" + folder.file("none.dmp") + "\")");
}

// A NUMBER whose digit byte lies outside Oracle's range stops the conversion.
std::string undecodable_dump()
{
    dump_builder b;
    b.table("T", "\"ID\" NUMBER");
    b.data_header({{2, 22}});
    b.value("\xc1\xff");
    b.end_row();
    b.end_table();
    b.end_dump();
    return b.bytes;
}

TEST(Diagnostics, StateDumpOnlyWithDebugOn)
{
    temp_folder folder;
    write_file(folder.file("t.dmp"), undecodable_dump());
    std::string log = folder.file("state.log");
    setenv("QLV_DEBUG_LOG", log.c_str(), 1);
    for (int debug : {0, 1}) {
        classic_run r;
        r.dump_file(folder.file("t.dmp"));
        r.out_file(folder.file("out.csv"));
        r.opt.is_debug = debug;
        EXPECT_NE(r.run(), RTN_OK);
        EXPECT_NE(r.message.find("e2c_parse_export_record()"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("テーブル名: (T) カラム名: (ID)"), std::string::npos) << r.message;
    }
    unsetenv("QLV_DEBUG_LOG");
    std::vector<std::string> lines = split_lines(sjis_to_utf8(read_file(log)));
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0].rfind("POSITION ERROR: 内部処理エラー(e2c_end_of_record() e2c_parse_export_record() rc=", 0), 0u);
    EXPECT_EQ(lines[2], "CURRENT SCHEMA:TABLENAME SCOTT:T -----------------------------------------------");
    EXPECT_EQ(lines[3], "[0] ID NUMBER type=5 length=0 precision=0 scale=0");
    EXPECT_EQ(lines.back().substr(0, 22), "00000000: 02 00 c1 ff ");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[0]), 1) << "written once, for the run with debug on";
}

}  // namespace
