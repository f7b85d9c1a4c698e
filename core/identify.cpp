#include "core/identify.h"

#include "core/native_path.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct file_closer {
    void operator()(FILE* fp) const { std::fclose(fp); }
};
using file_handle = std::unique_ptr<FILE, file_closer>;

constexpr char CLASSIC_SIGNATURE[] = "EXPORT:";
constexpr int CLASSIC_SIGNATURE_LEN = 7;
constexpr int CLASSIC_FIRST_OFFSET = 3;
constexpr int CLASSIC_LAST_OFFSET = 31;

file_handle open_dump(const option* opt)
{
    return file_handle(native_fopen(opt->dump_file, "rb"));
}

bool has_classic_signature(const unsigned char* head)
{
    for (int i = CLASSIC_FIRST_OFFSET; i <= CLASSIC_LAST_OFFSET; ++i) {
        if (std::memcmp(head + i, CLASSIC_SIGNATURE, CLASSIC_SIGNATURE_LEN) == 0) {
            return true;
        }
    }
    return false;
}

bool is_metadata_block(const unsigned char* block)
{
    return std::memcmp(block + 4, "xml version", 11) == 0;
}

bool is_compressed_block(const unsigned char* block)
{
    return std::memcmp(block, "KGC", 3) == 0 && std::memcmp(block + 5, "HDR", 3) == 0;
}

// Opens the dump and reads its first n bytes in one piece.
int open_and_read(const option* opt, unsigned char* buf, size_t n, file_handle* fp)
{
    *fp = open_dump(opt);
    if (!*fp) {
        return RTN_OPEN;
    }
    return std::fread(buf, 1, n, fp->get()) == n ? RTN_OK : RTN_READ;
}

// Reads the head of the file and decides whether it is a classic dump.
// Returns RTN_OK with *classic set, or the failure.
int check_head(const option* opt, bool* classic)
{
    file_handle fp;
    unsigned char head[IDENTIFY_HEAD_SIZE];
    int rc = open_and_read(opt, head, sizeof head, &fp);
    if (rc != RTN_OK) {
        return rc;
    }
    if (head[0] < 1 || head[0] > 16) {
        return RTN_INVALID;
    }
    *classic = has_classic_signature(head);
    return RTN_OK;
}

// Walks the 4096-byte blocks after block 0 up to the first metadata block.
int scan_blocks(option* opt)
{
    file_handle fp;
    unsigned char block[IDENTIFY_BLOCK_SIZE];
    int rc = open_and_read(opt, block, sizeof block, &fp);
    if (rc != RTN_OK) {
        return rc;
    }
    bool compressed = false;
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, fp.get());
        if (got == 0 && std::feof(fp.get())) {
            break;
        }
        if (got != sizeof block) {
            // A short block ends the scan; only a compression sign rescues it.
            if (!compressed) {
                return RTN_READ;
            }
            break;
        }
        if (is_metadata_block(block)) {
            opt->dump_kind = DUMP_KIND_DATAPUMP;
            return RTN_OK;
        }
        if (is_compressed_block(block)) {
            compressed = true;
        }
    }
    if (!compressed) {
        return RTN_INVALID;
    }
    opt->dump_kind = DUMP_KIND_COMPRESSED;
    return RTN_OK;
}

}  // namespace

int identify(option* opt)
{
    opt->dump_kind = DUMP_KIND_NONE;
    bool classic = false;
    int rc = check_head(opt, &classic);
    if (rc != RTN_OK) {
        return rc;
    }
    if (classic) {
        opt->dump_kind = DUMP_KIND_CLASSIC;
        return RTN_OK;
    }
    rc = scan_blocks(opt);
    if (rc != RTN_OK) {
        opt->dump_kind = DUMP_KIND_NONE;
    }
    return rc;
}
