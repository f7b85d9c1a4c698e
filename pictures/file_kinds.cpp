// The signature table and qln_file_type: the first 32 bytes of a source against each row, in
// table order; from files the extension must match as well.
#include "pictures/file_kinds.h"

#include "core/native_path.h"
#include "memfile/memfile.h"
#include "pictures/kind_source.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A row's offset plus its signature length must stay within this size, because match_rows compares
// inside a buffer of exactly this many bytes.
constexpr size_t HEAD_LEN = 32;

// Signatures must use upper-case hexadecimal digits and extensions lower-case letters, since
// hex_digit and ends_with_extension handle only those forms.
struct row_text {
    int kind;
    const char* extension;
    const char* signature;  // hexadecimal byte text, empty: none
    int offset;
};

constexpr const char* OLE = "D0CF11E0A1B11AE1";
constexpr const char* ZIP = "504B0304";

// Order matters: the first matching row decides.
const row_text rows_text[] = {
    {202, "jpg", "FFD8FF", 0},
    {202, "jpeg", "FFD8FF", 0},
    {2022, "jp2", "0000000C6A5020200D0A870A00000014667479706A703220", 0},
    {2022, "jpx", "0000000C6A5020200D0A870A00000018667479706A707820", 0},
    {204, "gif", "47494638", 0},
    {201, "bmp", "424D", 0},
    {203, "png", "89504E470D0A1A0A", 0},
    {205, "tiff", "49492A00", 0},
    {205, "tif", "49492A00", 0},
    // Big-endian TIFF, as written on big-endian machines.
    {205, "tiff", "4D4D002A", 0},
    {205, "tif", "4D4D002A", 0},
    {301, "zip", ZIP, 0},
    {11, "xls", OLE, 0},
    {12, "xlt", OLE, 0},
    {13, "xla", OLE, 0},
    {20, "xlsx", ZIP, 0},
    {21, "xlsb", ZIP, 0},
    {25, "xlsm", ZIP, 0},
    {24, "xlam", ZIP, 0},
    {22, "xltx", ZIP, 0},
    {23, "xltm", ZIP, 0},
    {26, "xlsx", OLE, 0},
    {601, "ods", ZIP, 0},
    {41, "doc", OLE, 0},
    {42, "dot", OLE, 0},
    {43, "docx", ZIP, 0},
    {46, "docm", ZIP, 0},
    {44, "dotx", ZIP, 0},
    {45, "dotm", ZIP, 0},
    {49, "docx", OLE, 0},
    {602, "odt", ZIP, 0},
    {51, "ppt", OLE, 0},
    {52, "pot", OLE, 0},
    {53, "pps", OLE, 0},
    {54, "ppa", OLE, 0},
    {55, "pptx", ZIP, 0},
    {61, "pptm", ZIP, 0},
    {56, "potx", ZIP, 0},
    {57, "potm", ZIP, 0},
    {58, "ppsx", ZIP, 0},
    {59, "ppsm", ZIP, 0},
    {60, "ppam", ZIP, 0},
    {69, "pptx", OLE, 0},
    {603, "odp", ZIP, 0},
    {70, "mpp", OLE, 0},
    {80, "vsd", OLE, 0},
    {81, "vst", OLE, 0},
    {82, "vss", OLE, 0},
    {83, "vsdx", ZIP, 0},
    {84, "vsdm", ZIP, 0},
    {85, "vstx", ZIP, 0},
    {86, "vstm", ZIP, 0},
    {87, "vssx", ZIP, 0},
    {88, "vssm", ZIP, 0},
    {90, "xps", ZIP, 0},
    {102, "pdf", "25504446", 0},
    {103, "psd", "38425053", 0},
    {207, "wmf", "D7CDC69A", 0},
    {207, "wmf", "01000900", 0},
    {207, "wmf", "02000900", 0},
    {206, "emf", "01000000", 0},
    {900, "exe", "4D5A", 0},
    {4, "csv", "EFBBBF", 0},
    {0, "csv", "", 0},
    {401, "avi", "52494646", 0},
    {402, "mpg", "000001BA", 0},
    {405, "wmv", "3026B2758E66CF11", 0},
    {208, "ico", "00000100", 0},
    {501, "wav", "52494646", 0},
    {404, "mp3", "494433", 0},
    {404, "mp3", "FF", 0},
    {403, "mp4", "66747970", 4},
};

struct signature_row {
    int kind;
    const char* extension;
    std::vector<unsigned char> signature;
    size_t offset;
};

int hex_digit(char c)
{
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// The text table is turned into bytes once, on the first call, and shared afterwards. Table order
// is kept because match_rows stops at the first match.
const std::vector<signature_row>& signature_rows()
{
    static const std::vector<signature_row> rows = [] {
        std::vector<signature_row> out;
        for (const row_text& t : rows_text) {
            signature_row row{t.kind, t.extension, {}, static_cast<size_t>(t.offset)};
            // Two digits make one byte: "1F" gives 1 * 16 + 15 = 31. Empty text leaves the
            // signature empty, which match_rows treats as a match on extension alone.
            for (const char* p = t.signature; p[0] != '\0' && p[1] != '\0'; p += 2) {
                row.signature.push_back(static_cast<unsigned char>(hex_digit(p[0]) * 16 + hex_digit(p[1])));
            }
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

bool ends_with_extension(const std::string& name, const char* extension)
{
    size_t n = std::strlen(extension);
    // The dot is part of the test, so "ajpg" does not end with "jpg" while "a.jpg" does. The size
    // check keeps the index from wrapping on short names.
    if (name.size() < n + 1 || name[name.size() - n - 1] != '.') {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        // Only ASCII capitals in the name are folded, independent of the locale.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != extension[i]) {
            return false;
        }
    }
    return true;
}

// These kinds pair a newer Office extension with the compound file signature, so the signature
// alone cannot confirm them and match_rows looks inside the file.
bool is_encrypted_container(int kind)
{
    return kind == 26 || kind == 49 || kind == 69;
}

uint32_t le32(const unsigned char* p)
{
    // Each byte is widened before the shift; a promoted int shifted by 24 could run into its sign
    // bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// An encrypted Office package is a compound file whose directory holds "EncryptedPackage".
// Walks the directory's sector chain through the allocation table that the header lists.
// 1 found, 0 not found, -1 unreadable, 152 not positionable.
int has_encrypted_package(kind_source& source)
{
    // Sector numbers from here up are reserved markers, such as the end of a chain, and do not
    // name a place in the file.
    constexpr uint32_t LAST_REGULAR_SECTOR = 0xFFFFFFFA;
    constexpr int HEADER_FAT_ENTRIES = 109;
    // Bounds the walk, so a chain that loops back on itself still ends.
    constexpr int MAX_DIRECTORY_SECTORS = 4096;
    unsigned char header[512];
    long n = kind_read_at(source, 0, header, sizeof header);
    if (n < 0) {
        return QLN_KIND_NO_REWIND;
    }
    int shift = header[0x1E] | header[0x1F] << 8;
    // The shift gives sectors of 512 or 4096 bytes. Other values are refused before they are used
    // to size the buffer and the reads.
    if (n != static_cast<long>(sizeof header) || (shift != 9 && shift != 12)) {
        return QLN_KIND_UNREADABLE;
    }
    const size_t sector_size = size_t{1} << shift;
    const uint32_t per_fat_sector = static_cast<uint32_t>(sector_size / 4);
    static const char16_t wanted[] = u"EncryptedPackage";
    std::vector<unsigned char> sector(sector_size);
    uint32_t current = le32(header + 0x30);
    for (int walked = 0; current < LAST_REGULAR_SECTOR && walked < MAX_DIRECTORY_SECTORS; ++walked) {
        // Sector numbers start after the header, which takes the place of one sector: with
        // 512-byte sectors, sector 2 begins at (2 + 1) * 512 = 1536.
        int64_t at = (static_cast<int64_t>(current) + 1) << shift;
        if (kind_read_at(source, at, sector.data(), sector_size) != static_cast<long>(sector_size)) {
            return QLN_KIND_UNREADABLE;
        }
        for (size_t e = 0; e + 128 <= sector_size; e += 128) {
            const unsigned char* entry = sector.data() + e;
            int name_bytes = entry[0x40] | entry[0x41] << 8;
            // The stored length counts bytes including the terminating zero, as sizeof does here:
            // 17 units of two bytes, 34. Comparing lengths first rules out names that merely begin
            // the same way.
            if (name_bytes != static_cast<int>(sizeof wanted)) {
                continue;
            }
            bool same = true;
            for (size_t i = 0; same && i + 1 < sizeof wanted / 2; ++i) {
                same = (entry[2 * i] | entry[2 * i + 1] << 8) == wanted[i];
            }
            if (same) {
                return 1;
            }
        }
        // Finds the table sector holding this sector's successor. With 128 entries a sector,
        // sector 130 is entry 2 of table sector 1, 8 bytes in.
        uint32_t fat_index = current / per_fat_sector;
        // The header has room for 109 table sectors; a chain leading past them ends the search as
        // not found.
        if (fat_index >= HEADER_FAT_ENTRIES) {
            return 0;
        }
        uint32_t fat_sector = le32(header + 0x4C + 4 * fat_index);
        if (fat_sector >= LAST_REGULAR_SECTOR) {
            return QLN_KIND_UNREADABLE;
        }
        unsigned char next[4];
        int64_t entry_at = ((static_cast<int64_t>(fat_sector) + 1) << shift) + 4 * (current % per_fat_sector);
        if (kind_read_at(source, entry_at, next, sizeof next) != 4) {
            return QLN_KIND_UNREADABLE;
        }
        current = le32(next);
    }
    return 0;
}

// Matches the source's head against the table. In file modes the extension must match too
// and rows without a signature match on it alone.
int match_rows(kind_source& source, bool file_mode, int* kind)
{
    unsigned char head[HEAD_LEN];
    long n = kind_read_at(source, 0, head, sizeof head);
    if (n < 0) {
        return QLN_KIND_NO_REWIND;
    }
    // A source shorter than the head is no error: kind keeps the -1 its callers set beforehand.
    if (n < static_cast<long>(HEAD_LEN)) {
        return 0;
    }
    for (const signature_row& row : signature_rows()) {
        // Several rows share a signature, so in file mode the extension picks among them. In the
        // other modes the earliest row wins, which is why "zip" stands before the other rows with
        // its signature.
        if (file_mode && !ends_with_extension(source.name, row.extension)) {
            continue;
        }
        if (row.signature.empty()) {
            // Without a name to check, a row lacking a signature would match everything.
            if (!file_mode) {
                continue;
            }
        } else if (std::memcmp(head + row.offset, row.signature.data(), row.signature.size()) != 0) {
            continue;
        }
        if (file_mode && is_encrypted_container(row.kind)) {
            int found = has_encrypted_package(source);
            // A failed read ends the whole search with its code and leaves kind at -1, whereas a
            // package that is absent only rules out this row.
            if (found != 0 && found != 1) {
                return found;
            }
            if (found == 0) {
                continue;
            }
        }
        *kind = row.kind;
        return 0;
    }
    return 0;
}

}  // namespace

// The source is opened according to mode, matched, and closed again whatever the match returned. A
// null source and a failed open both give -101.
int qln_file_kind(int mode, MFPTR* store, const void* source, const std::string& native_name, int* kind)
{
    if (kind == nullptr) {
        return -3;
    }
    *kind = -1;
    if (source == nullptr) {
        return -101;
    }
    kind_source src;
    bool file_mode = true;
    if (mode >= QLN_SOURCE_BYTES) {
        src.bytes = static_cast<const unsigned char*>(source);
        // The length travels inside mode: 10500 means 500 bytes.
        src.length = static_cast<size_t>(mode - QLN_SOURCE_BYTES);
        file_mode = false;
    } else if (mode == QLN_SOURCE_STORE || mode == QLN_SOURCE_STORE_NAMED) {
        src.name = static_cast<const char*>(source);
        src.mf = mopen(store, src.name.c_str(), "rb");
        if (src.mf == nullptr) {
            return -101;
        }
        file_mode = mode == QLN_SOURCE_STORE_NAMED;
    } else {
        src.name = native_name;
        src.fp = std::fopen(native_name.c_str(), "rb");
        if (src.fp == nullptr) {
            return -101;
        }
    }
    int rc = match_rows(src, file_mode, kind);
    kind_close(src);
    return rc;
}

extern "C" int qln_file_type(int mode, MFPTR* store, const void* source, int* kind)
{
    // Only a disk source is turned into a path here. In the bytes modes source need not be a
    // terminated string, so it must not be read as one.
    bool disk = mode < QLN_SOURCE_BYTES && mode != QLN_SOURCE_STORE && mode != QLN_SOURCE_STORE_NAMED;
    std::string native = disk && source != nullptr ? native_path(static_cast<const char*>(source)) : std::string();
    return qln_file_kind(mode, store, source, native, kind);
}

int qln_bytes_kind(const void* bytes, size_t length)
{
    int kind = -1;
    if (bytes == nullptr) {
        return -1;
    }
    kind_source src;
    src.bytes = static_cast<const unsigned char*>(bytes);
    src.length = length;
    // The result code is dropped because kind stays -1 on failure. Nothing was opened, so there is
    // nothing to close.
    match_rows(src, false, &kind);
    return kind;
}

bool qln_is_picture_kind(int kind)
{
    // Relies on the picture kinds being consecutive numbers.
    return kind >= QLN_KIND_BMP && kind <= QLN_KIND_WMF;
}

const char* qln_picture_extension(int kind)
{
    // Must follow the order of the enum, since the kind is the index: 203 - 201 = 2 gives "png".
    static const char* const names[] = {"bmp", "jpeg", "png", "gif", "tiff", "emf", "wmf"};
    return qln_is_picture_kind(kind) ? names[kind - QLN_KIND_BMP] : nullptr;
}
