// Memory files: named files held in memory, read and written with calls shaped like the
// buffered file-stream calls, that spill the bytes beyond a threshold into a disk file when
// the caller has attached one. Files live in the process-wide default store (store argument
// nullptr) or in a store made by mfile_create and dropped as a whole by mdrop.
//
// Every call except mflist clears the last error first and leaves its failure behind:
// mlast_error() gives the code and mlast_message() the text. The last error is kept per
// thread; the files and stores themselves are not locked and belong to one thread.
//
// The bytes of a file are laid out by position: bytes below `capacity` are in `buffer`,
// bytes from `capacity` on are in the spill file at (position - capacity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Limits and sizes.
constexpr int MFILE_MAX_OPEN_FILES = 10000;          // files of the default store
constexpr int MFILE_NAME_LEN = 256;                  // longest file name
constexpr int MFILE_PATH_LEN = 256;                  // longest spill file path
constexpr int MFILE_FIRST_CAPACITY = 8192;           // buffer of a new file
constexpr int MFILE_FIRST_STEP = 8192;               // growth step of a new file
constexpr int MFILE_GROWTH_MULTIPLIER = 2;
constexpr int64_t MFILE_BIG_CAPACITY = 104857600;    // from here on the buffer grows by ...
constexpr int64_t MFILE_BIG_STEP = 10485760;         // ... steps of this size
constexpr int64_t MFILE_MAX_CAPACITY = 2147483647;   // the buffer never grows beyond this
constexpr int64_t MFILE_SPILL_THRESHOLD = 16777216;  // default spill threshold
constexpr int MFILE_STORE_SLOTS = 1000;              // slots of a growable store, and its growth

// `MFILE.state`; an I/O failure stores its (negative) code there instead.
enum {
    MFILE_OPEN = 0,
    MFILE_CLOSED = 1,
    MFILE_FREE = 9,
};

// `MFILE.in_memory`.
constexpr int MFILE_ALL_IN_MEMORY = -1;
constexpr int MFILE_SPILLED = 0;

// mseek origins.
enum {
    MSEEK_SET = 0,
    MSEEK_CUR = 1,
    MSEEK_END = 2,
};

// mdisk commands.
enum {
    MDISK_ATTACH = 20,
    MDISK_DELETE = 9000,
};

// Result codes used by this layer.
enum {
    MFILE_OK = 0,
    MFILE_NOMEMORY = -2,
    MFILE_INVALID = -3,
    MFILE_OVERFLOW = -9,
    MFILE_EOPEN = -101,
    MFILE_EREAD = -102,
    MFILE_EWRITE = -103,
    MFILE_NOTFOUND = 1403,
};

constexpr char MFILE_SIGNATURE[] = "MFILEmarkS";
constexpr char MFPTR_START_SIGNATURE[] = "MFPTRmarkS";
constexpr char MFPTR_END_SIGNATURE[] = "MFPTRmarkE";

struct mfile_fp_closer {
    void operator()(FILE* fp) const
    {
        if (fp) std::fclose(fp);
    }
};
using mfile_fp = std::unique_ptr<FILE, mfile_fp_closer>;

// One memory file.
struct MFILE {
    char signature[16] = {};  // MFILE_SIGNATURE while the file is usable
    char name[MFILE_NAME_LEN + 1] = {};
    int state = MFILE_FREE;
    std::unique_ptr<unsigned char[]> buffer;  // `capacity` bytes
    int growth_multiplier = MFILE_GROWTH_MULTIPLIER;
    int growth_step = MFILE_FIRST_STEP;
    int capacity = 0;
    int64_t size = 0;
    int64_t position = 0;
    int in_memory = MFILE_ALL_IN_MEMORY;
    char disk_path[MFILE_PATH_LEN + 1] = {};  // empty when no spill file is attached
    int64_t spill_threshold = MFILE_SPILL_THRESHOLD;
    mfile_fp disk_fp;
};

// A store of memory files. Each slot is its own record, made when a file first takes it,
// so handles stay valid when the store grows.
struct MFPTR {
    char start_signature[16] = {};
    int fixed = 0;  // -1: created with a maximum, never grows
    std::vector<std::unique_ptr<MFILE>> slots;
    int mfile_ct = 0;    // slots in use
    int max_mfile = 0;   // slots available
    char end_signature[16] = {};
};

// Stores. `store` nullptr means the default store wherever a store is taken.
int mfile_create(MFPTR** store, int maximum);  // maximum < 0: 1000 growable slots
int mfile_free(MFPTR* store);                  // frees the store and what it holds
int mdrop(MFPTR* store);                       // also deletes the spill files; frees a given store
int mnumfile(MFPTR* store);
int mflist(MFPTR* store, std::vector<std::string>* names, int* count);
int64_t msize(MFPTR* store, const char* name);  // 0 when no file has that name

// Files. Modes: "wb" (create, or empty the file of that name), "rb" and "ab" (rewind for
// reading; 1403 when no file has that name). nullptr on failure.
MFILE* mopen(MFPTR* store, const char* name, const char* mode);
// Items written; 0 on failure. A buffer that cannot grow fails with -2 (the caller may go on
// with files on disk); with a spill file attached it spills at the threshold instead.
size_t mwrite(const void* data, size_t item_size, size_t item_count, MFILE* fp);
// Bytes read (not items), cut at the end of the data; 0 at the end or on failure.
size_t mread(void* destination, size_t item_size, size_t item_count, MFILE* fp);
// Positions reach from 0 to `capacity` only (1403 beyond, position unchanged); past the
// buffer a spilled file is read and written on from where the position stands.
int mseek(MFILE* fp, int64_t offset, int origin);  // 0, 1403, -3
int64_t mtell(MFILE* fp);                          // position, or -3 past the buffer
int meof(MFILE* fp);                               // 1403 at the end, else 0; -3
int mclose(MFILE* fp);  // keeps the data and the spill file, closes the spill file
// MDISK_ATTACH: create the spill file at `path`; `threshold` > 0 replaces the default.
// MDISK_DELETE: delete the disk file at `path` (`fp` may be nullptr).
int mdisk(MFILE* fp, const char* path, int command, int64_t threshold);

// Last error of this thread.
int mlast_error();
const char* mlast_message();
