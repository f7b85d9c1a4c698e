// Memory files: the input is a program of calls on three named files of one store
// (open, write, read, seek, tell, end test, close, spill file, size, listing). Besides
// crashes, it checks that what a file was given comes back: a file written from its
// "wb" open with writes alone, then closed, must read back byte for byte and show its
// size, whether it stayed in memory or spilled to disk.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "memfile/memfile.h"

namespace {

struct program {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

struct tracked_file {
    MFILE* fp = nullptr;
    std::string written;   // what the file holds, while `known`
    bool known = false;    // written only since its "wb" open
    bool closed = false;
};

const char* const NAMES[] = {"a", "b", "c"};

std::string pattern(size_t length, uint8_t seed)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

void check_read_back(MFPTR* store, tracked_file& f, const char* name)
{
    FUZZ_CHECK(msize(store, name) == static_cast<int64_t>(f.written.size()));
    MFILE* fp = mopen(store, name, "rb");
    if (fp == nullptr) return;  // its spill file may have been deleted by the program
    f.fp = fp;
    f.closed = false;
    std::string got;
    char chunk[4096];
    for (;;) {
        size_t n = mread(chunk, 1, sizeof chunk, fp);
        if (n == 0) break;
        FUZZ_CHECK(n <= sizeof chunk);
        got.append(chunk, n);
        FUZZ_CHECK(got.size() <= f.written.size());
    }
    FUZZ_CHECK(mlast_error() != 0 || got == f.written);
    f.known = false;  // reading moved it on
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    program p{data, size};
    MFPTR* store = nullptr;
    int maximum = (p.next() & 1) != 0 ? 2 : -1;
    FUZZ_CHECK(mfile_create(&store, maximum) == MFILE_OK && store != nullptr);
    tracked_file files[3];
    const std::string folder = fuzz_folder();
    int steps = 0;
    while (p.more() && ++steps < 200) {
        uint8_t op = p.next();
        int which = (op >> 4) % 3;
        tracked_file& f = files[which];
        const char* name = NAMES[which];
        switch (op & 15) {
        case 0: {
            MFILE* fp = mopen(store, name, "wb");
            if (fp != nullptr) {
                for (auto& other : files) {
                    if (other.fp == fp) other.fp = nullptr;
                }
                f = tracked_file{fp, "", true, false};
            }
            break;
        }
        case 1:
        case 2: {
            MFILE* fp = mopen(store, name, (op & 15) == 1 ? "rb" : "ab");
            if (fp != nullptr) {
                f.fp = fp;
                f.known = false;
                f.closed = false;
            }
            break;
        }
        case 3:
        case 4: {
            size_t length = static_cast<size_t>(p.next()) * ((op & 15) == 3 ? 1 : 257);
            std::string bytes = pattern(length, p.next());
            if (f.fp == nullptr) break;
            size_t n = mwrite(bytes.data(), 1, bytes.size(), f.fp);
            if (f.known && !f.closed && n == bytes.size()) {
                f.written += bytes;
            } else {
                f.known = false;
            }
            break;
        }
        case 5: {
            std::vector<char> buffer(static_cast<size_t>(p.next()) * 64 + 1);
            if (f.fp != nullptr) FUZZ_CHECK(mread(buffer.data(), 1, buffer.size(), f.fp) <= buffer.size());
            f.known = false;
            break;
        }
        case 6: {
            int64_t offset = static_cast<int16_t>(p.next() << 8 | p.next());
            if (f.fp != nullptr) mseek(f.fp, offset * 16, p.next() % 3);
            f.known = false;
            break;
        }
        case 7:
            if (f.fp != nullptr) {
                mtell(f.fp);
                meof(f.fp);
            }
            break;
        case 8:
            if (f.fp != nullptr) {
                mclose(f.fp);
                f.closed = true;
                if (f.known) check_read_back(store, f, name);
            }
            break;
        case 9: {
            int64_t threshold = static_cast<int64_t>(p.next()) * 97 + 1;
            std::string path = folder + "/spill_" + name;
            if (f.fp != nullptr) mdisk(f.fp, path.c_str(), MDISK_ATTACH, threshold);
            break;
        }
        case 10:
            mdisk(nullptr, (folder + "/spill_" + name).c_str(), MDISK_DELETE, 0);
            f.known = false;
            break;
        case 11: {
            std::vector<std::string> names;
            int count = 0;
            mflist(store, &names, &count);
            FUZZ_CHECK(mnumfile(store) >= 0);
            break;
        }
        default:
            msize(store, name);
            break;
        }
    }
    mdrop(store);
    return 0;
}
