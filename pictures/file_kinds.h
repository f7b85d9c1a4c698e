// File kinds told by their first bytes and, for files, by their extension too.
#pragma once

#include <cstddef>
#include <string>

struct MFPTR;

// Picture kinds; the workbook library names its media parts by them.
enum {
    QLN_KIND_BMP = 201,
    QLN_KIND_JPEG = 202,
    QLN_KIND_PNG = 203,
    QLN_KIND_GIF = 204,
    QLN_KIND_TIFF = 205,
    QLN_KIND_EMF = 206,
    QLN_KIND_WMF = 207,
};

// qln_jpeg_type's kind for a JFIF JPEG.
constexpr int QLN_KIND_JFIF = 2020;

// qln_file_type modes. From QLN_SOURCE_BYTES up, `source` points to (mode - QLN_SOURCE_BYTES)
// bytes in memory; QLN_SOURCE_STORE names a memory file of `store`; QLN_SOURCE_STORE_NAMED does
// too and its name's extension must match as well; any other mode names a disk file, whose
// extension must match.
constexpr int QLN_SOURCE_BYTES = 10000;
constexpr int QLN_SOURCE_STORE = 9999;
constexpr int QLN_SOURCE_STORE_NAMED = 0;

// Results besides 0 and the shared open failure -101.
constexpr int QLN_KIND_UNREADABLE = -1;   // a compound file's directory could not be read
constexpr int QLN_KIND_NO_REWIND = 152;   // the source could not be positioned again

extern "C" {
// Sets `kind` to -1, then to the kind of the first matching signature row. 0 also when none
// matched (or fewer than 32 bytes could be read); -101, -1 or 152 as above.
int qln_file_type(int mode, MFPTR* store, const void* source, int* kind);

// Sets `kind` to QLN_KIND_JFIF when the file begins like a JFIF JPEG, else -1. `mode` 0 names
// a memory file of `store`, any other value a disk file. 0, or -101 when it cannot be opened.
int qln_jpeg_type(int mode, MFPTR* store, const char* name, int* kind);
}

// qln_file_type with a disk path already in its file-system form (UTF-8).
int qln_file_kind(int mode, MFPTR* store, const void* source, const std::string& native_name, int* kind);

// The kind of bytes in memory (signature only), -1 when none matches.
int qln_bytes_kind(const void* bytes, size_t length);

// True for the seven picture kinds.
bool qln_is_picture_kind(int kind);

// The media file extension of a picture kind ("jpeg", "png" ...), nullptr for other kinds.
const char* qln_picture_extension(int kind);
