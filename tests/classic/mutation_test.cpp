// Damaged copies of real dumps: whatever the bytes say, a run ends with a result code and
// never reads or writes outside its buffers (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include <random>

#include "classic_test_support.h"
#include "tests/support/corpus_available.h"

namespace {

// Overwrites random bytes in copies of three dumps, sometimes cuts the copy short, and runs each
// copy once as a listing and once as a conversion of all tables. A run passes if it returns a code
// found in KNOWN_RESULTS, whether that means success or failure. A new result code therefore has
// to be added there before a damaged dump may end with it.
const char* const DUMPS[] = {"jigneshjoshi-a-material-by-jjsir__emp.dmp", "javierzc05-proyecto__hr.dmp",
                             "DeathBeforeHon-hr__data.dmp"};

const int KNOWN_RESULTS[] = {RTN_OK, RTN_ERROR, RTN_READ, RTN_FORMAT, RTN_NOTFOUND, RTN_OVERFLOW,
                             RTN_INVALID, RTN_OPEN, RTN_NOMEMORY, RTN_WRITE};

bool is_known(int rc)
{
    for (int k : KNOWN_RESULTS) {
        if (rc == k) {
            return true;
        }
    }
    return false;
}

TEST(DamagedDumps, EveryRunEndsWithAResultCode)
{
    // The fixed seed repeats the same damage with the same standard library. The generator carries
    // on from dump to dump, so changing DUMPS or the number of draws alters the damage that
    // follows.
    std::mt19937 random(20261217);
    temp_folder folder;
    for (const char* name : DUMPS) {
        QL_SKIP_WITHOUT_CORPUS(name);
        std::string original = read_file(std::string(QL_CORPUS_DIR) + "/" + name);
        ASSERT_GT(original.size(), 1024u) << name;
        for (int round = 0; round < 20; ++round) {
            std::string bytes = original;
            // The first 256 bytes are never overwritten, and the size check above keeps this range
            // valid.
            std::uniform_int_distribution<size_t> at(256, bytes.size() - 1);
            int changes = 1 + round % 8;
            for (int c = 0; c < changes; ++c) {
                bytes[at(random)] = static_cast<char>(random() & 0xFF);
            }
            // Rounds 4, 9, 14 and 19 also lose their tail, which may take some of the changed
            // bytes with it; at least 256 bytes remain.
            if (round % 5 == 4) {
                bytes.resize(at(random));
            }
            write_file(folder.file("m.dmp"), bytes);
            for (int mode : {OUT_MODE_LIST, OUT_MODE_ALL}) {
                classic_run r;
                r.dump_file(folder.file("m.dmp"));
                if (mode == OUT_MODE_LIST) {
                    r.list();
                } else {
                    r.all(folder.path.string());
                }
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                int rc = r.run();
                testing::internal::GetCapturedStdout();
                testing::internal::GetCapturedStderr();
                EXPECT_TRUE(is_known(rc)) << name << " round " << round << " rc " << rc;
            }
        }
    }
}

}  // namespace
