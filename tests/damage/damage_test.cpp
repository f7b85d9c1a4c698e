// Damaged real dumps: every corpus dump cut short at several points and with bytes
// flipped at others is converted with ALL=Y. The converter must never crash or hang, and
// must never end with status 0 when a table came out shorter than from the whole dump (or
// not at all): a reader that loses rows says so.
//
// CTest tries a few points per dump. QL_DAMAGE_POINTS=N tries N cuts and N flips per dump
// (scripts/fuzz.sh runs the long version); QL_DAMAGE_DUMP=FILE limits the run to one dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes.h"
#include "damage_run.h"
#include "run_program.h"
#include "tests/support/corpus_available.h"
#include "tests/support/corpus_manifest.h"
#include "tools/fixture/fixture_file.h"

namespace fs = std::filesystem;

namespace {

const std::string CORPUS = QL_CORPUS_DIR;

struct damage {
    bool cut = true;  // cut the dump at `at`; else flip the bytes from `at`
    uint64_t at = 0;
    std::string name() const { return std::string(cut ? "cut " : "flip ") + std::to_string(at); }
};

constexpr uint64_t BLOCK = 4096;

// Offsets of the Data Pump blocks that start a table's metadata document (none in a
// classic dump).
std::vector<uint64_t> metadata_blocks(std::string_view bytes)
{
    static constexpr std::string_view start = "<?xml version=\"";
    std::vector<uint64_t> list;
    for (uint64_t at = BLOCK; at + BLOCK <= bytes.size(); at += BLOCK) {
        if (bytes.substr(at + 2, start.size()) == start) list.push_back(at);
    }
    return list;
}

// Points spread over the dump, never its first 1024 bytes (a damaged header only makes
// the dump unrecognised), and for cuts also a point just before the end, where a dump
// loses only its closing records, and the block boundaries in front of the last tables
// of a Data Pump dump, where a cut leaves whole blocks.
std::vector<damage> damages_of(std::string_view bytes, int points)
{
    std::vector<damage> list;
    const uint64_t size = bytes.size();
    if (size <= 2048) return list;
    const uint64_t span = size - 1024;
    for (int i = 1; i <= points; ++i) {
        uint64_t at = 1024 + span * i / (points + 1);
        list.push_back({true, at});
        list.push_back({false, at + 7});
    }
    list.push_back({true, size - 16});
    const std::vector<uint64_t> documents = metadata_blocks(bytes);
    for (size_t i = documents.size() > size_t(points) ? documents.size() - points : 0; i < documents.size(); ++i) {
        list.push_back({true, documents[i]});
    }
    return list;
}

int damage_points()
{
    const char* n = std::getenv("QL_DAMAGE_POINTS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 3;
}

// A compressed dump is refused whole, damaged or not.
std::vector<corpus_entry> corpus_dumps()
{
    const char* only = std::getenv("QL_DAMAGE_DUMP");
    std::vector<corpus_entry> dumps;
    for (corpus_entry& d : corpus_readable()) {
        if (only == nullptr || d.file == only) dumps.push_back(std::move(d));
    }
    return corpus_cases(std::move(dumps));
}

class Damage : public testing::TestWithParam<corpus_entry> {};

TEST_P(Damage, NeverCrashesHangsOrEndsWellWithATableShort)
{
    const std::string& file = GetParam().file;
    QL_SKIP_WITHOUT_CORPUS(file.empty() ? "MANIFEST.tsv" : file);
    ASSERT_FALSE(file.empty()) << "the corpus manifest names no dump";
    const std::string bytes = read_file(CORPUS + "/" + file);
    const std::string work = temp_folder();
    const conversion whole = convert_all(CORPUS + "/" + file, work);
    ASSERT_EQ(whole.status, corpus_cut_by_export(file) ? 255 : 0) << file << " does not convert whole";

    for (const damage& d : damages_of(bytes, damage_points())) {
        std::string damaged = bytes.substr(0, d.cut ? d.at : bytes.size());
        if (!d.cut) {
            for (uint64_t i = d.at; i < d.at + 4 && i < damaged.size(); ++i) damaged[i] = static_cast<char>(~damaged[i]);
        }
        const std::string path = work + "/damaged.dmp";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        const conversion c = convert_all(path, work);
        const std::string key = file + " " + d.name();
        EXPECT_TRUE(c.status == 0 || c.status == 255) << key << ": status " << c.status
                                                      << (c.status == 124 ? " (hung)" : " (crashed)");
        const std::string shortfall = short_tables(whole, c);
        const bool short_success = c.status == 0 && !shortfall.empty();
        EXPECT_FALSE(short_success) << key << ": status 0, yet short:" << shortfall;
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Dumps, Damage, testing::ValuesIn(corpus_dumps()),
                         [](const testing::TestParamInfo<corpus_entry>& p) { return corpus_case_name(p.param); });

// A Data Pump dump cut on a block boundary between two tables holds only whole blocks:
// what tells the cut is the job's master table, which expdp writes after every other
// table and whose place block 0 gives.
class DataPumpEnd : public testing::Test {
protected:
    void SetUp() override
    {
        work = temp_folder();
        std::string error;
        ASSERT_EQ(fixture_build_text(description, &bytes, &error), RTN_OK) << error;
        documents = metadata_blocks(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        ASSERT_EQ(documents.size(), 4u) << "three tables and the master table";
    }
    void TearDown() override { fs::remove_all(work); }

    std::string write(const byte_string& b, const std::string& name = "d.dmp") const
    {
        const std::string path = work + "/" + name;
        write_file(path, std::string(b.begin(), b.end()));
        return path;
    }
    program_run convert(const std::string& path, const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> args{"FILE=" + path};
        args.insert(args.end(), more.begin(), more.end());
        if (args.back() == "ALL=Y") {
            fs::create_directories(work + "/out");
            args.push_back("OUT_FILE=" + work + "/out");
        }
        return run_program("quilcli", args);
    }
    static std::string cut_message(const std::string& path, uint64_t at)
    {
        return "ERROR: ダンプファイル読み込みエラー (\"" + path + "\") 終了レコードの前(" + std::to_string(at) +
               "バイト目)でファイルが終わっています。\n";
    }

    // The second table's rows fill more than a block, so that cuts fall after whole
    // blocks of rows too.
    const std::string description = "dump datapump\n"
                                    "table APP.FIRST\ncolumn ID NUMBER\nrow 1\nrow 2\n"
                                    "table APP.SECOND\ncolumn TEXT VARCHAR2(4000)\nrow " + std::string(3000, 'a') +
                                    "\nrow " + std::string(3000, 'b') + "\n"
                                    "table APP.THIRD\ncolumn ID NUMBER\nrow 3\n";
    std::string work;
    byte_string bytes;
    std::vector<uint64_t> documents;
};

TEST_F(DataPumpEnd, WholeDumpEndsWellWithItsMasterTable)
{
    program_run r = convert(write(bytes), {"ALL=Y"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* file : {"FIRST.csv", "SECOND.csv", "THIRD.csv", "SYS_EXPORT_SCHEMA_01.csv"}) {
        EXPECT_TRUE(fs::exists(work + "/out/" + std::string(file))) << file;
    }
    // Block 0 names where the master table starts.
    const uint64_t master = documents.back();
    EXPECT_EQ(uint64_t(bytes[0x36]) << 24 | uint64_t(bytes[0x37]) << 16 | uint64_t(bytes[0x38]) << 8 | bytes[0x39],
              master / BLOCK);
    // A dump whose block 0 names no master table has nothing to miss.
    byte_string without;
    std::string error;
    ASSERT_EQ(fixture_build_text(description + "master no\n", &without, &error), RTN_OK) << error;
    EXPECT_EQ(without.size(), master);
    r = convert(write(without, "without.dmp"), {"ALL=Y"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(DataPumpEnd, CutOnABlockBoundaryIsAReadErrorNamingTheOffset)
{
    // In front of each later table and of the master table, on block boundaries inside
    // the second table's rows and the master table, and off the boundaries there.
    std::vector<uint64_t> cuts(documents.begin() + 1, documents.end());
    for (uint64_t at : {documents[1] + BLOCK, documents[3] + BLOCK, documents[1] + BLOCK + 100,
                        documents[3] + 100, bytes.size() - 50}) {
        cuts.push_back(at);
    }
    for (uint64_t at : cuts) {
        if (at >= bytes.size()) continue;
        const std::string path = write(byte_string(bytes.begin(), bytes.begin() + static_cast<long>(at)));
        for (const char* all : {"ALL=Y", "LIST=Y"}) {
            program_run r = convert(path, {all});
            const std::string what = std::to_string(at) + " " + all;
            EXPECT_EQ(r.status, 255) << what;
            EXPECT_NE(r.err.find(cut_message(path, at)), std::string::npos) << what << ": " << r.err;
            if (std::string(all) == "LIST=Y") {
                EXPECT_NE(r.out.find("テーブル=FIRST 件数=2"), std::string::npos) << what << ": " << r.out;
                EXPECT_EQ(r.out.find("正常終了"), std::string::npos) << what << ": " << r.out;
            }
        }
    }
}

TEST_F(DataPumpEnd, OverwrittenMasterTableBlockIsAReadError)
{
    byte_string flipped = bytes;
    const uint64_t master = documents.back();
    for (uint64_t i = master; i < master + 16; ++i) flipped[i] = static_cast<uint8_t>(~flipped[i]);
    const std::string path = write(flipped);
    program_run r = convert(path, {"ALL=Y"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("ERROR: ダンプファイル読み込みエラー (\"" + path + "\") ジョブのマスターテーブル(" +
                         std::to_string(master) + "バイト目)がありません。"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(work + "/out/THIRD.csv")) << "the tables before it are still written";
}

}  // namespace
