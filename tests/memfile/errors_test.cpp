/*
 * Makes the in-memory file calls fail on purpose and checks three things together: the value
 * returned, the code from mlast_error and the text from mlast_message. Code and text describe the
 * latest call, so they must be read before another call is made. The table tests wrap calls in
 * lambdas to send differing signatures through one loop; the others follow a single file through
 * attaching a spill file, clearing an error and outgrowing its buffer.
 */
#include <functional>
#include <string>

#include "memfile_test_support.h"

namespace {

// The lambdas bring every return type to int64_t. The result is stored per row because failure
// looks different: mread and mwrite return 0 items, the other calls MFILE_INVALID.
struct call_case {
    const char* message;
    std::function<int64_t(MFILE*)> call;
    int64_t result;
};

// Every file call checks the handle's mark first.
TEST_F(MemfileTest, FileCallsRefuseAnUnmarkedRecord)
{
    const call_case cases[] = {
        {"mclose() invalid signature", [](MFILE* f) { return mclose(f); }, MFILE_INVALID},
        {"mread() invalid signature", [](MFILE* f) { char b[4]; return int64_t(mread(b, 1, 4, f)); }, 0},
        {"mwrite() invalid signature", [](MFILE* f) { return int64_t(mwrite("abcd", 1, 4, f)); }, 0},
        {"mseek() invalid signature", [](MFILE* f) { return mseek(f, 0, MSEEK_SET); }, MFILE_INVALID},
        {"mtell() invalid signature", [](MFILE* f) { return mtell(f); }, MFILE_INVALID},
        {"meof() invalid signature", [](MFILE* f) { return meof(f); }, MFILE_INVALID},
        {"mdisk() invalid signature",
         [this](MFILE* f) { return mdisk(f, spill_path("x.tmp").c_str(), MDISK_ATTACH, 0); }, MFILE_INVALID},
    };
    MFILE unmarked;  // a free slot
    // A null handle must be refused just like an unmarked one, with the same code and message, so
    // each call has to test the pointer before it reads the mark.
    for (MFILE* fp : {&unmarked, static_cast<MFILE*>(nullptr)}) {
        for (const call_case& c : cases) {
            EXPECT_EQ(c.call(fp), c.result) << c.message;
            EXPECT_EQ(mlast_error(), MFILE_INVALID) << c.message;
            EXPECT_STREQ(mlast_message(), c.message);
        }
    }
}

// Needs no result field: each call is expected to give MFILE_INVALID, and the mopen row turns its
// null pointer into that value.
struct store_case {
    const char* name;
    std::function<int64_t(MFPTR*)> call;
};

// Every store call checks both marks and names itself in the message.
TEST_F(MemfileTest, StoreCallsRefuseABrokenStore)
{
    const store_case cases[] = {
        {"mopen", [](MFPTR* s) { return mopen(s, "a", "wb") ? int64_t(0) : int64_t(MFILE_INVALID); }},
        {"mdrop", [](MFPTR* s) { return mdrop(s); }},
        {"msize", [](MFPTR* s) { return msize(s, "a"); }},
        {"mnumfile", [](MFPTR* s) { return mnumfile(s); }},
        {"mflist", [](MFPTR* s) { std::vector<std::string> n; int c = 0; return mflist(s, &n, &c); }},
        {"mfile_free", [](MFPTR* s) { return mfile_free(s); }},
    };
    MFPTR* store = nullptr;
    ASSERT_EQ(mfile_create(&store, 1), 0);
    // One mark is broken at a time, so the message can tell which was found bad: the start gives
    // "invalid signature", the end "invalid terminator".
    for (char* mark : {store->start_signature, store->end_signature}) {
        const char* broken = mark == store->start_signature ? "invalid signature" : "invalid terminator";
        char saved = mark[0];
        mark[0] = 'X';
        // mdrop and mfile_free are among these calls, and the store is used again after them, so a
        // refused call must not release anything.
        for (const store_case& c : cases) {
            EXPECT_EQ(c.call(store), MFILE_INVALID) << c.name;
            EXPECT_EQ(mlast_message(), std::string(c.name) + "() " + broken);
            // mfile_free reports the message alone.
            EXPECT_EQ(mlast_error(), std::string(c.name) == "mfile_free" ? 0 : MFILE_INVALID) << c.name;
        }
        // Put back before the next round, which would otherwise stop at the start mark and never
        // reach the end mark; the final mdrop needs both whole as well.
        mark[0] = saved;
    }
    EXPECT_EQ(mdrop(store), 0);
}

// The message is a std::string because two rows build it from the long name.
struct open_case {
    const char* name;
    const char* mode;
    int code;
    std::string message;
};

TEST_F(MemfileTest, OpenRefusesBadNamesAndModes)
{
    // One character over the limit of 256. It has to outlive the table, whose rows keep pointers
    // into it.
    const std::string long_name(257, 'n');
    const open_case cases[] = {
        {"a.xml", "w", MFILE_INVALID, "ERROR: mopen() not support mode (w)\n"},
        {"a.xml", "r+b", MFILE_INVALID, "ERROR: mopen() not support mode (r+b)\n"},
        {"", "wb", MFILE_INVALID, "mopen() empty name"},
        {long_name.c_str(), "wb", MFILE_OVERFLOW, "mopen() path too long (" + long_name + ")\n"},
        {long_name.c_str(), "rb", MFILE_OVERFLOW, "mopen() path too long (" + long_name + ")\n"},
    };
    for (const open_case& c : cases) {
        // A name that is too long is refused in "rb" as well, with MFILE_OVERFLOW, so its length
        // is checked before the file is looked for.
        EXPECT_EQ(mopen(nullptr, c.name, c.mode), nullptr) << c.mode;
        EXPECT_EQ(mlast_error(), c.code) << c.mode;
        EXPECT_EQ(mlast_message(), c.message);
    }
    EXPECT_NE(mopen(nullptr, long_name.substr(1).c_str(), "wb"), nullptr);  // 256 characters
}

TEST_F(MemfileTest, SpillFileAttachment)
{
    MFILE* fp = mopen(nullptr, "a.xml", "wb");
    ASSERT_NE(fp, nullptr);
    // The folder does not exist, so the spill file cannot be created. The path must stay empty
    // afterwards, or the file would seem to have a place to spill to.
    EXPECT_EQ(mdisk(fp, (dir / "missing" / "a.tmp").c_str(), MDISK_ATTACH, 0), MFILE_EOPEN);
    EXPECT_STREQ(mlast_message(), "mdisk() fopen()");
    EXPECT_EQ(fp->disk_path[0], '\0');

    std::string too_long = (dir / std::string(300, 'p')).string();
    EXPECT_EQ(mdisk(fp, too_long.c_str(), MDISK_ATTACH, 0), MFILE_OVERFLOW);
    EXPECT_EQ(mdisk(fp, spill_path("a.tmp").c_str(), 21, 0), MFILE_INVALID);

    // A threshold of 0 selects the default. Attaching the same path again is allowed and replaces
    // the threshold, here with 70000.
    EXPECT_EQ(mdisk(fp, spill_path("a.tmp").c_str(), MDISK_ATTACH, 0), 0);
    EXPECT_EQ(fp->spill_threshold, MFILE_SPILL_THRESHOLD);
    EXPECT_STREQ(fp->disk_path, spill_path("a.tmp").c_str());
    EXPECT_EQ(mdisk(fp, spill_path("a.tmp").c_str(), MDISK_ATTACH, 70000), 0);
    EXPECT_EQ(fp->spill_threshold, 70000);
}

TEST_F(MemfileTest, ASuccessfulCallClearsTheLastError)
{
    EXPECT_EQ(mopen(nullptr, "absent", "rb"), nullptr);
    // Without an error standing here, the zero expected after the next mopen would prove nothing.
    ASSERT_NE(mlast_error(), 0);
    MFILE* fp = mopen(nullptr, "present", "wb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(mlast_error(), 0);
    EXPECT_STREQ(mlast_message(), "");
}

}  // namespace

namespace {

// A buffer that would pass the largest size fails like a failed allocation, which tells the
// caller to go on with files on disk; with a spill file attached the file spills instead.
TEST_F(MemfileTest, GrowthBeyondTheLargestBuffer)
{
    // With the 100 bytes already in the file this makes 9100, more than the first buffer of 8192
    // holds, so the write has to grow it.
    auto data = pattern(9000);
    for (bool spill : {false, true}) {
        MFILE* fp = file_with("huge.bin", pattern(100));
        ASSERT_NE(fp, nullptr);
        if (spill) {
            // With the threshold at the largest capacity, 9100 bytes do not reach it. What makes
            // this file spill is the refused growth.
            ASSERT_EQ(mdisk(fp, spill_path("huge.tmp").c_str(), MDISK_ATTACH, MFILE_MAX_CAPACITY), 0);
        }
        // The step doubles to 2147483648, and added to the capacity of 8192 it gives the
        // 2147491840 named in the message.
        fp->growth_step = 1 << 30;  // the next step is 2 GiB
        // One item of 9000 bytes, so the result is 1 or 0 and a partly written item would count as
        // 0.
        size_t written = mwrite(data.data(), data.size(), 1, fp);
        if (spill) {
            EXPECT_EQ(written, 1u) << mlast_message();
            EXPECT_EQ(fp->in_memory, MFILE_SPILLED);
            EXPECT_EQ(fp->size, 9100);
            continue;
        }
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(mlast_error(), MFILE_NOMEMORY);
        EXPECT_STREQ(mlast_message(), "ERROR: mwrite() malloc() length=2147491840");
        // The file remembers the failure in its state, but the old buffer is kept: its capacity is
        // unchanged and the first 100 bytes can still be read, so a caller can save them
        // elsewhere.
        EXPECT_EQ(fp->state, MFILE_NOMEMORY);
        EXPECT_EQ(fp->capacity, MFILE_FIRST_CAPACITY);
        EXPECT_EQ(read_all(fp, 100), pattern(100));
    }
}

}  // namespace
