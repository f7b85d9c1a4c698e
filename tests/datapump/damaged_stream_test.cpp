// Damaged row streams end in a result code, never in a crash or a hang: random bytes
// drawn mostly from the stream's own vocabulary after real table documents.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/console_text.h"
#include "pump_test_support.h"
#include "tools/fixture/datapump_rows.h"

namespace {

std::string random_stream(std::mt19937& rng, size_t length)
{
    static const unsigned char vocabulary[] = {0, 1, 2, 4, 8, 9, 12, 24, 25, 28, 44, 60, 0xFE, 0xFF, 3, 5, 0x20};
    std::string s;
    while (s.size() < length) {
        unsigned pick = rng() % 4;
        if (pick == 0) {
            s.push_back(static_cast<char>(rng() & 0xFF));
        } else {
            s.push_back(static_cast<char>(vocabulary[rng() % sizeof vocabulary]));
        }
    }
    return s;
}

std::vector<pump_fixture_table> damaged_tables(std::mt19937& rng)
{
    pump_fixture_table mixed;
    mixed.name = "MIXED";
    mixed.columns = {{"N", 2, 22, 0, 0}, {"V", 1, 40, 0, 0}, {"D", 12, 7, 0, 0}, {"B", 113, 4000, 0, 0},
                     {"C", 112, 4000, 0, 0}};
    mixed.rows = random_stream(rng, 3000);
    pump_fixture_table wide;
    wide.name = "WIDE";
    for (int i = 0; i < 280; ++i) wide.columns.push_back({std::string("C").append(std::to_string(i)), 1, 10, 0, 0});
    wide.rows = random_stream(rng, 5000);
    return {mixed, wide};
}

TEST(DamagedStream, RandomRowBytesEndInAResultCode)
{
    std::mt19937 rng(20261217);
    pump_temp_folder folder;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::string path = folder.file("damaged.dmp");
        write_file(path, pump_fixture_dump(damaged_tables(rng)));
        pump_run r;
        r.dump_file(path);
        r.all(folder.path.string());
        testing::internal::CaptureStderr();
        int rc = r.run();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(rc == RTN_OK || rc == RTN_READ || rc == RTN_NOTFOUND || rc < 0) << rc;
        if (rc != RTN_OK && rc != RTN_NOTFOUND) {
            EXPECT_FALSE(r.message.empty()) << rc;
        }
    }
}

// A table whose rows end before their end mark (damage forged the mark: its later rows
// lie behind it) is written as far as it goes; the run goes on with the other tables and
// then fails naming it, and a listing marks it.
TEST(DamagedStream, TableCutShortIsNamedAndMarked)
{
    pump_fixture_table bad;
    bad.name = "BAD";
    bad.columns = {{"V", 1, 100, 0, 0}};
    bad.rows = pump_row(60, {pump_value("one")}) + "\xFF" + pump_row(60, {pump_value("two")}) + "\xFF";
    pump_fixture_table good = bad;
    good.name = "GOOD";
    good.rows = pump_row(60, {pump_value("one")}) + "\xFF";
    pump_temp_folder folder;
    const std::string path = folder.file("d.dmp");
    write_file(path, pump_fixture_dump({bad, good}));

    pump_run all;
    all.dump_file(path);
    all.all(folder.path.string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(all.run(), RTN_ERROR);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(all.message.find("(1) テーブル名: (SCOTT.BAD)"), std::string::npos) << all.message;
    EXPECT_EQ(pump_csv_records(read_file(folder.file("BAD.csv"))), 2u);  // header and the first row
    EXPECT_EQ(pump_csv_records(read_file(folder.file("GOOD.csv"))), 2u);

    pump_run list;
    list.dump_file(path);
    list.list();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(list.run(), RTN_ERROR);
    std::string out = testing::internal::GetCapturedStdout();
    std::string listing = console_is_utf8() ? out : sjis_to_utf8(out);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(listing.find("テーブル=BAD 件数=1 (破損)\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("テーブル=GOOD 件数=1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("読み込みエラー 抽出可能テーブル数=2"), std::string::npos) << listing;
}

}  // namespace
