// The ZIP step: every listed part, deflated, in list order, straight into the book's file.
// Worksheets are written into their entries as they are zipped, so neither they nor the
// archive are ever held whole.
#include "workbook/package_writer.h"

#include "memfile/memfile.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <zip.h>

namespace {

constexpr size_t BLOCK = 16384;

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

// Deflate's fastest level: on sheet XML it costs a fraction of the default level's time for
// a book some tenths larger, and deflating was most of the time a large book took to save.
constexpr int LEVEL = Z_BEST_SPEED;

bool open_entry(zipFile zip, const std::string& name)
{
    std::string entry = name.substr(name.find_first_not_of("/\\"));
    zip_fileinfo info = entry_info();
    return zipOpenNewFileInZip3_64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   LEVEL, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0) == ZIP_OK;
}

int add_streamed_sheet(zipFile zip, bkt_package& package, const std::string& name, int sheet)
{
    if (!open_entry(zip, name)) {
        return 153;
    }
    package.stream = [zip](std::string_view text) {
        return zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK;
    };
    int rc = bkt_xml_worksheet(package, sheet);
    package.stream = nullptr;
    int closed = zipCloseFileInZip(zip);
    return rc != 0 ? rc : closed == ZIP_OK ? 0 : 151;
}

int add_entry(zipFile zip, bkt_package& package, const std::string& name, std::vector<char>& block)
{
    auto streamed = package.streamed_sheets.find(name);
    if (streamed != package.streamed_sheets.end()) {
        return add_streamed_sheet(zip, package, name, streamed->second);
    }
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
    if (!open_entry(zip, name)) {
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

}  // namespace

int bkt_zip_package(bkt_package& package, const char* path)
{
    zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE);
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
    return rc;
}
