// Identification of classic, Data Pump and compressed dumps, and of files that are none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/identify.h"
#include "tests/tools/fixture_test_support.h"
#include "tools/fixture/datapump_writer.h"
#include "tools/fixture/fixture_file.h"
#include "tests/support/corpus_available.h"

namespace {

namespace fs = std::filesystem;

// The body is all 'x', so a signature or marker in a built dump comes from with_at alone. The size
// check keeps s[0] from being written on an empty string.
std::string filler(size_t n, char first)
{
    std::string s(n, 'x');
    if (n > 0) {
        s[0] = first;
    }
    return s;
}

// Overwrites in place, so the length holds as long as the piece ends inside s; a piece running
// past the end would lengthen the result. Taking s by value leaves the caller's base text usable
// for the next case.
std::string with_at(std::string s, size_t offset, const std::string& piece)
{
    s.replace(offset, piece.size(), piece);
    return s;
}

// One whole block with head at its start and zero bytes behind it, so that the cases can join
// blocks without shifting their boundaries.
std::string dp_block(const std::string& head)
{
    return with_at(std::string(DATAPUMP_BLOCK, '\0'), 0, head);
}

// Two bytes come before the XML declaration; the block 0 case drops them with substr(2) and writes
// the rest at offset 2, which keeps the valid first byte of BLOCK0.
const std::string XML = "\x03\x69<?xml version=\"1.0\"?><ROWSET>";
const std::string KGC = std::string("KGC\x80\x01HDR", 8);
// The first byte 5 lies in the accepted range 1 to 16, and no classic signature follows, so the
// result depends on the blocks after it.
const std::string BLOCK0 = filler(DATAPUMP_BLOCK, '\x05');

// The listing itself holds a descriptor while it runs and counts it too. Both calls include it, so
// only the difference between two counts means anything.
int open_descriptors()
{
    int n = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) {
        ++n;
    }
    return n;
}

class Identify : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("ql_identify_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes to a file and identifies it.
    int run(const std::string& bytes, int* kind)
    {
        std::string path = (dir_ / "dump.dmp").string();
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // on file before identify opens it. Truncation matters because the cases of a table reuse
        // one path, and a longer earlier dump would leave its tail behind.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return run_path(path, kind);
    }

    int run_path(const std::string& path, int* kind)
    {
        option opt{};
        std::snprintf(opt.dump_file, sizeof opt.dump_file, "%s", path.c_str());
        // A preset value, so that the kind read back shows what identify stored on failing paths
        // as well, not what the zeroed option held.
        opt.dump_kind = 77;
        int rc = identify(&opt);
        *kind = opt.dump_kind;
        return rc;
    }

    fs::path dir_;
};

// One dump and its expected outcome. The bytes are a std::string because dumps contain zero bytes;
// name only labels a failure.
struct identify_case {
    const char* name;
    std::string bytes;
    int rc;
    int kind;
};

// The table pins the edges of each rule: 1280 bytes are needed at least, the first byte must be 1
// to 16, and a classic signature counts at offsets 3 and 31 but not at 2 or 32. Without one, the
// blocks after block 0 decide. Metadata there gives Data Pump even after a compressed block, while
// a compressed block without metadata gives the compressed kind.
TEST_F(Identify, HeadAndBlockRules)
{
    const std::string classic1280 = with_at(filler(1280, '\x03'), 3, "EXPORT:");
    // Refused signatures are placed in two whole blocks because a short block ends in RTN_READ
    // instead of RTN_INVALID, as the 4000-byte case shows. A short tail does no harm once a
    // metadata or compressed block was found.
    const identify_case cases[] = {
        {"empty file", "", RTN_READ, DUMP_KIND_NONE},
        {"1279 bytes", classic1280.substr(0, 1279), RTN_READ, DUMP_KIND_NONE},
        {"1280 bytes", classic1280, RTN_OK, DUMP_KIND_CLASSIC},
        {"first byte 0", with_at(classic1280, 0, std::string(1, '\0')), RTN_INVALID, DUMP_KIND_NONE},
        {"first byte 17", with_at(classic1280, 0, "\x11"), RTN_INVALID, DUMP_KIND_NONE},
        {"first byte 1", with_at(classic1280, 0, "\x01"), RTN_OK, DUMP_KIND_CLASSIC},
        {"first byte 16", with_at(classic1280, 0, "\x10"), RTN_OK, DUMP_KIND_CLASSIC},
        {"signature at 2", with_at(filler(2 * DATAPUMP_BLOCK, '\x03'), 2, "EXPORT:"), RTN_INVALID,
         DUMP_KIND_NONE},
        {"signature at 31", with_at(filler(1280, '\x03'), 31, "EXPORT:"), RTN_OK, DUMP_KIND_CLASSIC},
        {"signature at 32", with_at(filler(2 * DATAPUMP_BLOCK, '\x03'), 32, "EXPORT:"), RTN_INVALID,
         DUMP_KIND_NONE},
        {"no signature, shorter than a block", filler(4000, '\x03'), RTN_READ, DUMP_KIND_NONE},
        {"metadata after block 0", BLOCK0 + dp_block(XML), RTN_OK, DUMP_KIND_DATAPUMP},
        {"metadata in block 0 only", with_at(BLOCK0, 2, XML.substr(2)) + dp_block("plain"), RTN_INVALID,
         DUMP_KIND_NONE},
        {"compressed only", BLOCK0 + dp_block(KGC) + dp_block("plain"), RTN_OK, DUMP_KIND_COMPRESSED},
        {"compressed then metadata", BLOCK0 + dp_block(KGC) + dp_block(XML), RTN_OK, DUMP_KIND_DATAPUMP},
        {"metadata then short block", BLOCK0 + dp_block(XML) + "tail", RTN_OK, DUMP_KIND_DATAPUMP},
        {"compressed then short block", BLOCK0 + dp_block(KGC) + "tail", RTN_OK, DUMP_KIND_COMPRESSED},
        {"short block without compression", BLOCK0 + dp_block("plain") + "tail", RTN_READ, DUMP_KIND_NONE},
        {"KGC without HDR", BLOCK0 + dp_block("KGC\x80\x01XYZ"), RTN_INVALID, DUMP_KIND_NONE},
        {"metadata in a short block", BLOCK0 + XML, RTN_READ, DUMP_KIND_NONE},
    };
    // Counted before the first case and compared after the last, so a file left open on a failing
    // path shows as well as one on a successful path.
    int descriptors = open_descriptors();
    for (const identify_case& c : cases) {
        int kind = 0;
        EXPECT_EQ(run(c.bytes, &kind), c.rc) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    EXPECT_EQ(open_descriptors(), descriptors) << "a file was left open";
}

// SetUp creates the directory but run is not called, so the path has no file. RTN_OPEN must stay
// distinct from the RTN_READ of an empty file.
TEST_F(Identify, MissingFileCannotBeOpened)
{
    int kind = 0;
    EXPECT_EQ(run_path((dir_ / "absent.dmp").string(), &kind), RTN_OPEN);
    EXPECT_EQ(kind, DUMP_KIND_NONE);
}

// These dumps come from the fixture writer, which ties its output to what identify accepts. The
// two that are no dump differ by size: 20000 bytes end in a partial block and give RTN_READ, 8192
// bytes are whole blocks and give RTN_INVALID.
TEST_F(Identify, WrittenFixturesOfEachFlavour)
{
    const identify_case cases[] = {
        {"classic", build_dump("table S.T\ncolumn N NUMBER\nrow 1\n"), RTN_OK, DUMP_KIND_CLASSIC},
        {"classic direct", build_dump("direct yes\ntable S.T\ncolumn N NUMBER\nrow 1\n"), RTN_OK,
         DUMP_KIND_CLASSIC},
        {"classic header only", build_dump("record_length 1024\n"), RTN_OK, DUMP_KIND_CLASSIC},
        {"datapump", build_dump("dump datapump\ntable S.T\ncolumn N NUMBER\n"), RTN_OK, DUMP_KIND_DATAPUMP},
        {"datapump without compressed blocks",
         build_dump("dump datapump\nkgc_blocks 0\ntable S.T\ncolumn N NUMBER\n"), RTN_OK, DUMP_KIND_DATAPUMP},
        {"compressed", build_dump("dump compressed\nkgc_blocks 3\n"), RTN_OK, DUMP_KIND_COMPRESSED},
        {"no dump", build_dump("dump none\nsize 20000\nfirst_byte 3\n"), RTN_READ, DUMP_KIND_NONE},
        {"no dump, whole blocks", build_dump("dump none\nsize 8192\nfirst_byte 3\n"), RTN_INVALID,
         DUMP_KIND_NONE},
    };
    for (const identify_case& c : cases) {
        int kind = 0;
        EXPECT_EQ(run(c.bytes, &kind), c.rc) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

// Every real dump of the corpus is identified as the kind its manifest names.
TEST_F(Identify, CorpusDumpsByManifest)
{
    QL_SKIP_WITHOUT_CORPUS("MANIFEST.tsv");
    std::ifstream manifest(std::string(QL_CORPUS_DIR) + "/MANIFEST.tsv");
    ASSERT_TRUE(manifest) << "corpus not available";
    std::string line;
    std::getline(manifest, line);  // column names
    int seen = 0;
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) {
            fields.push_back(f);
        }
        // The kind is read from the seventh field next, so a shorter row, an empty line included,
        // ends the test here.
        ASSERT_GT(fields.size(), 6u) << line;
        const std::string& kind_name = fields[6];
        // A kind name not listed here becomes -99, so its row is still compared instead of being
        // passed over.
        int expected = kind_name == "classic"      ? DUMP_KIND_CLASSIC
                       : kind_name == "datapump"   ? DUMP_KIND_DATAPUMP
                       : kind_name == "compressed" ? DUMP_KIND_COMPRESSED
                                                   : -99;
        int kind = 0;
        EXPECT_EQ(run_path(std::string(QL_CORPUS_DIR) + "/" + fields[0], &kind), RTN_OK) << fields[0];
        EXPECT_EQ(kind, expected) << fields[0];
        ++seen;
    }
    // A manifest holding nothing but its column names would otherwise pass without one comparison.
    EXPECT_GT(seen, 0);
}

}  // namespace
