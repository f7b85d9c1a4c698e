// The ZIP step: every listed part, deflated, in list order. In-memory builds write the
// archive into a memory file through minizip's I/O table and then copy it to the path.
#include "workbook/package_writer.h"

#include "memfile/memfile.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <zip.h>

namespace {

constexpr char ARCHIVE_NAME[] = "\x01package.zip";
constexpr size_t BLOCK = 16384;

voidpf ZCALLBACK mem_open(voidpf opaque, const void* filename, int mode)
{
    const char* how = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0 ? "wb" : "rb";
    return mopen(static_cast<MFPTR*>(opaque), static_cast<const char*>(filename), how);
}

uLong ZCALLBACK mem_read(voidpf, voidpf stream, void* buf, uLong size)
{
    return static_cast<uLong>(mread(buf, 1, size, static_cast<MFILE*>(stream)));
}

uLong ZCALLBACK mem_write(voidpf, voidpf stream, const void* buf, uLong size)
{
    return static_cast<uLong>(mwrite(buf, 1, size, static_cast<MFILE*>(stream)));
}

ZPOS64_T ZCALLBACK mem_tell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(mtell(static_cast<MFILE*>(stream)));
}

long ZCALLBACK mem_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    int how = origin == ZLIB_FILEFUNC_SEEK_CUR ? MSEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? MSEEK_END : MSEEK_SET;
    return mseek(static_cast<MFILE*>(stream), static_cast<int64_t>(offset), how) == 0 ? 0 : -1;
}

int ZCALLBACK mem_close(voidpf, voidpf stream)
{
    return mclose(static_cast<MFILE*>(stream));
}

int ZCALLBACK mem_error(voidpf, voidpf stream)
{
    return static_cast<MFILE*>(stream)->state < 0 ? static_cast<MFILE*>(stream)->state : 0;
}

zlib_filefunc64_def memory_io(MFPTR* store)
{
    zlib_filefunc64_def io{};
    io.zopen64_file = mem_open;
    io.zread_file = mem_read;
    io.zwrite_file = mem_write;
    io.ztell64_file = mem_tell;
    io.zseek64_file = mem_seek;
    io.zclose_file = mem_close;
    io.zerror_file = mem_error;
    io.opaque = store;
    return io;
}

zip_fileinfo entry_info()
{
    zip_fileinfo info{};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    info.tmz_date.tm_sec = tm.tm_sec;
    info.tmz_date.tm_min = tm.tm_min;
    info.tmz_date.tm_hour = tm.tm_hour;
    info.tmz_date.tm_mday = tm.tm_mday;
    info.tmz_date.tm_mon = tm.tm_mon;
    info.tmz_date.tm_year = tm.tm_year + 1900;
    return info;
}

// A part's bytes, from its memory file or its work file.
struct part_reader {
    MFILE* mf = nullptr;
    FILE* fp = nullptr;

    size_t read(void* buf, size_t n) { return mf != nullptr ? mread(buf, 1, n, mf) : std::fread(buf, 1, n, fp); }
    ~part_reader()
    {
        if (mf != nullptr) mclose(mf);
        if (fp != nullptr) std::fclose(fp);
    }
};

int add_entry(zipFile zip, bkt_package& package, const std::string& name, std::vector<char>& block)
{
    part_reader reader;
    auto media = package.media.find(name);
    if (media != package.media.end()) {
        // Pictures come from the book's picture file.
    } else if (package.on_disk) {
        reader.fp = std::fopen((std::filesystem::path(package.folder) / name).c_str(), "rb");
    } else {
        reader.mf = mopen(package.book->model->store, name.c_str(), "rb");
    }
    if (reader.mf == nullptr && reader.fp == nullptr && media == package.media.end()) {
        return -101;
    }
    std::string entry = name.substr(name.find_first_not_of("/\\"));
    zip_fileinfo info = entry_info();
    if (zipOpenNewFileInZip3_64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0) != ZIP_OK) {
        return 153;
    }
    if (media != package.media.end()) {
        int rc = bkt_zip_media(package, media->second, [&](std::string_view bytes) {
            return zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        });
        int closed = zipCloseFileInZip(zip);
        return rc != 0 ? rc : closed == ZIP_OK ? 0 : 151;
    }
    size_t n;
    while ((n = reader.read(block.data(), block.size())) > 0) {
        if (zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            zipCloseFileInZip(zip);
            return 153;
        }
    }
    return zipCloseFileInZip(zip) == ZIP_OK ? 0 : 151;
}

// Copies the archive from its memory file to the output path.
int copy_out(MFPTR* store, const char* path)
{
    MFILE* mf = mopen(store, ARCHIVE_NAME, "rb");
    if (mf == nullptr) {
        return -101;
    }
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        mclose(mf);
        return -101;
    }
    std::vector<char> block(1 << 16);
    size_t n;
    int rc = 0;
    while ((n = mread(block.data(), 1, block.size(), mf)) > 0) {
        if (std::fwrite(block.data(), 1, n, out) != n) {
            rc = -103;
            break;
        }
    }
    mclose(mf);
    if (std::fclose(out) != 0 && rc == 0) {
        rc = -103;
    }
    return rc;
}

}  // namespace

int bkt_zip_package(bkt_package& package, const char* path)
{
    MFPTR* store = package.book->model->store;
    zipFile zip;
    if (package.on_disk) {
        zip = zipOpen64(path, APPEND_STATUS_CREATE);
    } else {
        zlib_filefunc64_def io = memory_io(store);
        zip = zipOpen2_64(ARCHIVE_NAME, APPEND_STATUS_CREATE, nullptr, &io);
    }
    if (zip == nullptr) {
        return -101;
    }
    std::vector<char> block(BLOCK);
    int rc = 0;
    for (const std::string& name : package.parts) {
        rc = add_entry(zip, package, name, block);
        if (rc != 0) {
            break;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK && rc == 0) {
        rc = -103;
    }
    if (rc == 0 && !package.on_disk) {
        rc = copy_out(store, path);
    }
    return rc;
}
