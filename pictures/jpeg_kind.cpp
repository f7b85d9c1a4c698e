// qln_jpeg_type: whether a file begins like a JFIF JPEG.
#include "core/native_path.h"
#include "memfile/memfile.h"
#include "pictures/file_kinds.h"
#include "pictures/kind_source.h"

#include <cstring>

extern "C" int qln_jpeg_type(int mode, MFPTR* store, const char* name, int* kind)
{
    static const unsigned char jfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00};
    // Without `kind` there is nowhere to put an answer, so this is tested before the -1 is stored.
    // Later exits leave -1 there, also the 0 returned for a readable file of another kind.
    if (kind == nullptr) {
        return -3;
    }
    *kind = -1;
    if (name == nullptr) {
        return -101;
    }
    kind_source source;
    if (mode == 0) {
        source.mf = mopen(store, name, "rb");
    } else {
        source.fp = native_fopen(name, "rb");
    }
    if (source.mf == nullptr && source.fp == nullptr) {
        return -101;
    }
    unsigned char head[32];
    long n = kind_read_at(source, 0, head, sizeof head);
    kind_close(source);
    // The count is compared as signed: a failed read gives -1, which as an unsigned number would
    // pass. Testing it first also keeps memcmp off bytes of `head` that were not filled.
    if (n >= static_cast<long>(sizeof jfif) && std::memcmp(head, jfif, sizeof jfif) == 0) {
        *kind = QLN_KIND_JFIF;
    }
    return 0;
}
