// File kinds by signature (and, from files, by extension), the encrypted-package check of
// compound files, the JFIF test, and their export from the programs.
#include "memfile/memfile.h"
#include "pictures/file_kinds.h"
#include "tests/pictures/samples/sample_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// 32 bytes beginning with the given ones, zeros after.
bytes head(std::initializer_list<unsigned> start, size_t at = 0)
{
    // The vector has a fixed size and `at` moves on without a bounds check, so the starting offset
    // plus the number of values must not exceed 32.
    bytes b(32, 0);
    for (unsigned v : start) {
        b[at++] = static_cast<unsigned char>(v);
    }
    return b;
}

// Pads with spaces where head() pads with zeros. strlen stops at the first zero byte, so a
// signature that contains one has to go through head(), and the text may not be longer than 32
// characters.
bytes text_head(const char* text)
{
    bytes b(32, ' ');
    std::memcpy(b.data(), text, std::strlen(text));
    return b;
}

// Asks both entry points about the same bytes and expects them to agree. The length travels inside
// the source argument: 32 bytes are passed as QLN_SOURCE_BYTES + 32. Unrecognised bytes are no
// error here: the call still has to return 0, with -1 as the kind.
int kind_of_bytes(const bytes& b)
{
    int kind = 0;
    EXPECT_EQ(qln_file_type(QLN_SOURCE_BYTES + static_cast<int>(b.size()), nullptr, b.data(), &kind), 0);
    EXPECT_EQ(qln_bytes_kind(b.data(), b.size()), kind);
    return kind;
}

// Source 1 makes qln_file_type take the name as a path on disk. A caller that passes `result`
// checks the return code itself; without it any code but 0 fails the test.
int kind_of_file(const std::string& path, int* result = nullptr)
{
    int kind = 0;
    int rc = qln_file_type(1, nullptr, path.c_str(), &kind);
    if (result != nullptr) {
        *result = rc;
    } else {
        EXPECT_EQ(rc, 0) << path;
    }
    return kind;
}

// Overwrites four bytes in place, lowest first, so 4096 becomes 00 10 00 00. The vector must
// already reach to at + 4.
void put32(bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

// A compound file of 512-byte sectors: sector 0 the allocation table, the directory from
// sector 1 on (one or two sectors), holding "Root Entry" and `stream` last.
bytes compound_file(const char* stream, bool two_directory_sectors)
{
    const uint32_t free_sector = 0xFFFFFFFF, end_of_chain = 0xFFFFFFFE, fat_sector = 0xFFFFFFFD;
    int sectors = two_directory_sectors ? 3 : 2;
    // The header takes up 512 bytes ahead of sector 0, hence the extra one: 1536 bytes with one
    // directory sector, 2048 with two.
    bytes b(512 * (sectors + 1), 0);
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), signature, sizeof signature);
    // FE FF marks little-endian order, and the sizes are powers of two: 9 gives sectors of 512
    // bytes, 6 gives mini sectors of 64.
    b[0x18] = 0x3E, b[0x1A] = 3, b[0x1C] = 0xFE, b[0x1D] = 0xFF, b[0x1E] = 9, b[0x20] = 6;
    put32(b, 0x2C, 1);             // allocation table sectors
    put32(b, 0x30, 1);             // first directory sector
    put32(b, 0x38, 4096);
    put32(b, 0x3C, end_of_chain);  // no mini table
    put32(b, 0x44, end_of_chain);  // no further table list
    // The rest of the header lists the sectors of the allocation table. All entries are marked
    // free first, then the first one is pointed at sector 0; in the other order the loop would
    // wipe it out.
    for (size_t at = 0x4C; at < 512; at += 4) {
        put32(b, at, free_sector);
    }
    put32(b, 0x4C, 0);
    // Sector n begins at 512 * (n + 1), so the table is at 512 and the directory at 1024, going on
    // at 1536 if it has a second sector.
    const size_t fat = 512;
    for (size_t at = fat; at < fat + 512; at += 4) {
        put32(b, at, free_sector);
    }
    // Entry n of the table names the sector that follows sector n. Entry 0 marks the table's own
    // sector; entry 1 ends the directory or leads on to sector 2, whose entry then ends it.
    put32(b, fat, fat_sector);
    put32(b, fat + 4, two_directory_sectors ? 2 : end_of_chain);
    if (two_directory_sectors) {
        put32(b, fat + 8, end_of_chain);
    }
    // Names are stored as UTF-16, so each character fills the lower byte of a pair and the upper
    // one stays 0. The length at 0x40 is in bytes and includes the terminator: "Root Entry" has 10
    // characters and gets 22.
    auto entry = [&](size_t at, const char* name) {
        size_t n = std::strlen(name);
        for (size_t i = 0; i < n; ++i) {
            b[at + 2 * i] = static_cast<unsigned char>(name[i]);
        }
        b[at + 0x40] = static_cast<unsigned char>(2 * (n + 1));
    };
    entry(1024, "Root Entry");
    // Directory entries are 128 bytes long. The stream's entry either follows the root in the same
    // sector or opens the second one, where a reader gets only by following the chain in the
    // table.
    entry(two_directory_sectors ? 1536 : 1024 + 128, stream);
    return b;
}

// The last row carries a complete PNG signature and still gives -1, because fewer than 32 bytes
// are not examined. The MP4 literal is split in two since `f` is a hexadecimal digit and would
// otherwise become part of the \x04 escape.
TEST(FileKinds, BytesAreKnownByTheFirstMatchingSignature)
{
    struct row {
        const char* what;
        bytes data;
        int kind;
    } rows[] = {
        {"JPEG", head({0xFF, 0xD8, 0xFF, 0xE1}), 202},
        {"JPEG 2000", head({0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 0x14, 0x66, 0x74,
                            0x79, 0x70, 0x6A, 0x70, 0x32, 0x20}),
         2022},
        {"JPX", head({0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 0x18, 0x66, 0x74, 0x79,
                      0x70, 0x6A, 0x70, 0x78, 0x20}),
         2022},
        {"GIF", text_head("GIF89a"), 204},
        {"BMP", text_head("BM"), 201},
        {"PNG", head({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), 203},
        {"TIFF little-endian", head({'I', 'I', 42, 0}), 205},
        {"TIFF big-endian", head({'M', 'M', 0, 42}), 205},
        {"ZIP, whatever it holds", text_head("PK\x03\x04"), 301},
        {"compound file", head({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), 11},
        {"PDF", text_head("%PDF-1.7"), 102},
        {"Photoshop", text_head("8BPS"), 103},
        {"placeable WMF", head({0xD7, 0xCD, 0xC6, 0x9A}), 207},
        {"WMF in memory", head({1, 0, 9, 0}), 207},
        {"WMF on disk", head({2, 0, 9, 0}), 207},
        {"EMF", head({1, 0, 0, 0}), 206},
        {"program", text_head("MZ"), 900},
        {"UTF-8 text", head({0xEF, 0xBB, 0xBF}), 4},
        {"RIFF: the first row, AVI", text_head("RIFF"), 401},
        {"MPEG", head({0, 0, 1, 0xBA}), 402},
        {"WMV", head({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11}), 405},
        {"icon", head({0, 0, 1, 0}), 208},
        {"MP3 with a tag", text_head("ID3"), 404},
        {"MP3 frame", head({0xFF, 0xFB}), 404},
        {"MP4", text_head("\x01\x02\x03\x04""ftyp"), 403},
        {"plain text", text_head("hello"), -1},
        {"fewer than 32 bytes", bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, -1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(kind_of_bytes(r.data), r.kind) << r.what;
    }
    // A null pointer with length 0 is an error with its own code, unlike bytes that merely match
    // nothing.
    int kind = 0;
    EXPECT_EQ(qln_file_type(QLN_SOURCE_BYTES, nullptr, nullptr, &kind), -101);
}

// ZIP content shows why the name counts: the same bytes are 43 as .docx, 20 as .XLSX and 601 as
// .ods. Case does not matter, but the dot does, as "xpng" shows.
TEST(FileKinds, FilesNeedTheirExtensionToo)
{
    std::string folder = picture_test_folder("extensions");
    bytes png = sample_png(4, 4), zip = text_head("PK\x03\x04");
    struct row {
        const char* name;
        // Only a reference, so `png` and `zip` have to outlive the table.
        const bytes& data;
        int kind;
    } rows[] = {
        {"a.png", png, 203},
        {"a.PnG", png, 203},
        {"png_named.jpg", png, -1},
        {"noextension", png, -1},
        {"xpng", png, -1},
        {"a.docx", zip, 43},
        {"a.XLSX", zip, 20},
        {"a.ods", zip, 601},
        {"a.csv", png, 0},  // a CSV file has no signature: its name decides
    };
    for (const row& r : rows) {
        write_bytes(folder + "/" + r.name, r.data);
        EXPECT_EQ(kind_of_file(folder + "/" + r.name), r.kind) << r.name;
    }
    int rc = 0;
    EXPECT_EQ(kind_of_file(folder + "/missing.png", &rc), -1);
    EXPECT_EQ(rc, -101);
    // One byte short of the 32 needed. The file can be read, so the call returns 0 and only the
    // kind is -1.
    write_bytes(folder + "/short.png", bytes(png.begin(), png.begin() + 31));
    EXPECT_EQ(kind_of_file(folder + "/short.png"), -1);
}

// The stream name tells an encrypted package from other compound files, and the extension then
// selects 26, 49 or 69. A compound file named .xlsx without that stream is neither a package nor a
// workbook and gives -1.
TEST(FileKinds, EncryptedOfficePackagesAreFoundInTheDirectory)
{
    std::string folder = picture_test_folder("compound");
    bytes whole = compound_file("EncryptedPackage", false);
    struct row {
        const char* name;
        bytes data;
        int result;
        int kind;
    } rows[] = {
        {"secret.xlsx", compound_file("EncryptedPackage", false), 0, 26},
        {"secret.docx", compound_file("EncryptedPackage", true), 0, 49},  // found in the second sector
        {"secret.pptx", compound_file("EncryptedPackage", false), 0, 69},
        {"old.xls", compound_file("Workbook", false), 0, 11},
        {"plain.xlsx", compound_file("Workbook", true), 0, -1},
        {"cut.xlsx", bytes(whole.begin(), whole.begin() + 1024), -1, -1},  // its directory is missing
    };
    for (const row& r : rows) {
        write_bytes(folder + "/" + r.name, r.data);
        int rc = 0;
        EXPECT_EQ(kind_of_file(folder + "/" + r.name, &rc), r.kind) << r.name;
        EXPECT_EQ(rc, r.result) << r.name;
    }
}

// QLN_SOURCE_STORE goes by the signature alone, so a GIF called picture.bin is still 204.
// QLN_SOURCE_STORE_NAMED wants the extension to fit as well and gives -1 for the same file.
TEST(FileKinds, MemoryFilesAreReadByName)
{
    MFPTR* store = nullptr;
    ASSERT_EQ(mfile_create(&store, 10), 0);
    bytes gif = sample_gif(4, 4);
    for (const char* name : {"picture.gif", "picture.bin"}) {
        MFILE* mf = mopen(store, name, "wb");
        ASSERT_NE(mf, nullptr);
        ASSERT_EQ(mwrite(gif.data(), 1, gif.size(), mf), gif.size());
        mclose(mf);
    }
    int kind = 0;
    EXPECT_EQ(qln_file_type(QLN_SOURCE_STORE, store, "picture.bin", &kind), 0);
    EXPECT_EQ(kind, 204);
    EXPECT_EQ(qln_file_type(QLN_SOURCE_STORE_NAMED, store, "picture.gif", &kind), 0);
    EXPECT_EQ(kind, 204);
    EXPECT_EQ(qln_file_type(QLN_SOURCE_STORE_NAMED, store, "picture.bin", &kind), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(qln_file_type(QLN_SOURCE_STORE, store, "none.gif", &kind), -101);
    mdrop(store);
}

TEST(FileKinds, JfifIsToldFromOtherJpegs)
{
    std::string folder = picture_test_folder("jfif");
    bytes jfif = sample_jpeg(8, 8);  // libjpeg writes the JFIF marker first
    // Begins like any JPEG but has an Exif segment where the JFIF marker would be. These 32 bytes
    // are the whole file; no picture follows.
    bytes exif = head({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0});
    write_bytes(folder + "/jfif.jpg", jfif);
    write_bytes(folder + "/exif.jpg", exif);
    int kind = 0;
    EXPECT_EQ(qln_jpeg_type(1, nullptr, (folder + "/jfif.jpg").c_str(), &kind), 0);
    EXPECT_EQ(kind, QLN_KIND_JFIF);
    EXPECT_EQ(qln_jpeg_type(1, nullptr, (folder + "/exif.jpg").c_str(), &kind), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(qln_jpeg_type(1, nullptr, (folder + "/none.jpg").c_str(), &kind), -101);
    MFPTR* store = nullptr;
    ASSERT_EQ(mfile_create(&store, 10), 0);
    MFILE* mf = mopen(store, "t.jpg", "wb");
    mwrite(jfif.data(), 1, jfif.size(), mf);
    mclose(mf);
    EXPECT_EQ(qln_jpeg_type(0, store, "t.jpg", &kind), 0);
    EXPECT_EQ(kind, QLN_KIND_JFIF);
    mdrop(store);
}

TEST(FileKinds, ProgramsExportTheRecognisers)
{
    for (const char* program : {"quilcli", "quilmask", "Quillon"}) {
        std::string path = std::string(QL_BINARY_DIR) + "/apps/" + program;
        if (std::string(program) == "Quillon" && !std::filesystem::exists(path)) {
            continue;  // built only where Qt is installed
        }
        // nm -D lists the dynamic symbols, which are the ones a library loaded by the program
        // could link against. If nm fails, the output has no matching lines and the expectations
        // below fail.
        std::string cmd = "nm -D --defined-only '" + path + "'";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string symbols;
        char line[512];
        // A line longer than the buffer arrives in pieces, which the appending joins again.
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            symbols += line;
        }
        pclose(pipe);
        // "T" stands for a global symbol in the code section. The space before the name and the
        // line break after it make the match exact, so a longer name with the same beginning does
        // not count.
        EXPECT_NE(symbols.find(" T qln_file_type\n"), std::string::npos) << program << "\n" << symbols;
        EXPECT_NE(symbols.find(" T qln_jpeg_type\n"), std::string::npos) << program << "\n" << symbols;
    }
}

}  // namespace
