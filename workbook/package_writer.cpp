// The build of a package: parts in memory files (or, when memory runs out, files in a
// work folder), in the order the ZIP lists them.
#include "workbook/package_writer.h"

#include "memfile/memfile.h"
#include "workbook/book_sheets.h"
#include "workbook/book_text.h"
#include "workbook/formula_eval.h"
#include "workbook/sheet_tables.h"
#include "workbook/row_spill.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>

const char* const BKT_XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

namespace {

// Text gathers in memory until it reaches 262144 bytes. The test comes after the append, so one
// long text goes out whole and a block can be larger than this.
constexpr size_t PART_BLOCK = 1 << 18;

// Uses gmtime_r rather than local time, because the text ends in Z. The struct counts years from
// 1900 and months from 0, so a tm_mon of 0 prints as 01.
std::string utc_stamp()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char clock[64], text[128];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%sZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, clock);
    return text;
}

// Empties the buffer into the part's one target: stream, disk file or memory file. After a first
// failure the text is dropped unwritten, so status keeps the first cause and the buffer stops
// growing.
void flush_pending(bkt_part& part)
{
    if (part.pending.empty() || part.status != 0) {
        part.pending.clear();
        return;
    }
    size_t n = part.pending.size();
    if (part.streamed) {
        if (!part.package->stream(part.pending)) {
            part.status = 153;
        }
    } else if (part.fp != nullptr) {
        if (std::fwrite(part.pending.data(), 1, n, part.fp) != n) {
            part.status = -103;
        }
    } else if (mwrite(part.pending.data(), 1, n, part.mf) != n) {
        // Running out of memory is not final here: the code travels up through bkt_part_close and
        // makes bkt_run_build start again on disk.
        part.status = mlast_error() == MFILE_NOMEMORY ? BKT_REBUILD_ON_DISK : -103;
    }
    part.pending.clear();
}

// Attaches a spill file to a memory part when the book asks for a threshold.
int attach_spill(bkt_package& package, bkt_part& part)
{
    int threshold = package.book->on_disk_threshold;
    if (threshold <= 0) {
        return 0;
    }
    std::string folder;
    int rc = bkt_temp_folder(package.book, folder);
    if (rc != 0) {
        return rc;
    }
    std::string flat = part.name;
    // The spill files lie side by side in one folder, so "xl/worksheets/sheet1.xml" would become
    // "xl_worksheets_sheet1.xml.tmp" and needs no sub-folders.
    std::replace(flat.begin(), flat.end(), '/', '_');
    std::string path = folder + "/" + flat + ".tmp";
    return mdisk(part.mf, path.c_str(), MDISK_ATTACH, threshold) == 0 ? 0 : -101;
}

// Each step runs only while rc is 0, so the first failure skips the rest, the ZIP included. It may
// be called a second time for the same book, hence the fresh part list.
int build(bkt_package& package, const char* path)
{
    XLS_BOOK* book = package.book;
    bkt_model& model = *book->model;
    package.parts.clear();
    package.stamp = utc_stamp();
    // bkt_create_excel2007 has reversed the sheets for SHEET.ORDER DESC.
    package.reversed = book->sheet_order == XLS_FLAG_ON;
    bkt_plan_drawings(package);
    int rc = bkt_write_fixed_parts(package);
    if (rc == 0) rc = bkt_xml_sst(package);
    if (rc == 0) rc = bkt_xml_styles(package);
    // The worksheets only take their place in the ZIP order here. File numbers start at 1 and
    // sheet indexes at 0, so sheet1.xml maps to index 0.
    for (size_t i = 0; rc == 0 && i < model.sheets.size(); ++i) {
        std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        package.streamed_sheets[name] = static_cast<int>(i);
        package.parts.push_back(name);
    }
    // A loop of its own, so that all worksheets are listed ahead of the printer settings.
    for (size_t i = 0; rc == 0 && i < model.sheets.size(); ++i) {
        rc = bkt_write_sheet_rels(package, static_cast<int>(i));
        if (rc == 0) rc = bkt_write_printer_settings(package, static_cast<int>(i));
    }
    if (rc == 0) rc = bkt_write_tables(package);
    if (rc == 0) rc = bkt_write_drawings_and_media(package);
    if (rc == 0) rc = bkt_write_charts(package);
    if (rc == 0) rc = bkt_write_legacy_drawings(package);
    if (rc == 0) rc = bkt_write_controls(package);
    if (rc == 0) rc = bkt_write_thumbnail(package);
    // Must stay last, since it works from the list the steps above have filled.
    if (rc == 0) rc = bkt_zip_package(package, path);
    return rc;
}

}  // namespace

// Chooses the target. The stream is tested before the disk flag, so a worksheet goes straight to
// the archive in a disk build as well.
int bkt_part_open(bkt_package& package, const std::string& name, bkt_part& part)
{
    part = bkt_part{};
    part.package = &package;
    part.name = name;
    if (package.stream) {
        part.streamed = true;
        return 0;
    }
    if (package.on_disk) {
        std::filesystem::path file = std::filesystem::path(package.folder) / name;
        std::error_code ec;
        // The error code is not looked at: a folder that could not be made shows up as a failed
        // fopen, which gives 155.
        std::filesystem::create_directories(file.parent_path(), ec);
        part.fp = std::fopen(file.c_str(), "wb");
        return part.fp != nullptr ? 0 : 155;
    }
    part.mf = mopen(package.book->model->store, name.c_str(), "wb");
    if (part.mf == nullptr) {
        return mlast_error() == MFILE_NOMEMORY ? BKT_REBUILD_ON_DISK : -101;
    }
    return attach_spill(package, part);
}

// Returns nothing; a failed write is remembered in the part and reported by bkt_part_close.
void bkt_part_write(bkt_part& part, std::string_view text)
{
    part.pending.append(text);
    if (part.pending.size() >= PART_BLOCK) {
        flush_pending(part);
    }
}

// Writes out what is still pending and releases the handle even after a failure, so its result is
// the one that tells whether the part is complete.
int bkt_part_close(bkt_part& part)
{
    flush_pending(part);
    if (part.fp != nullptr) {
        // The C library buffers too, so a full disk may only be noticed at fclose. An earlier
        // failure is kept.
        if (std::fclose(part.fp) != 0 && part.status == 0) {
            part.status = -103;
        }
        part.fp = nullptr;
    }
    if (part.mf != nullptr) {
        mclose(part.mf);
        part.mf = nullptr;
    }
    // A failed write is reported as 153 in a disk build and stays -103 in a memory build.
    if (part.status == -103 && part.package->on_disk) {
        part.status = 153;
    }
    return part.status;
}

int bkt_write_part(bkt_package& package, const std::string& name, std::string_view text)
{
    bkt_part part;
    int rc = bkt_part_open(package, name, part);
    if (rc != 0) {
        return rc;
    }
    bkt_part_write(part, text);
    rc = bkt_part_close(part);
    // The name is listed only after a clean close, so the ZIP step does not meet a half-written
    // part.
    if (rc == 0) {
        package.parts.push_back(name);
    }
    return rc;
}

int bkt_create_excel2007(int on_disk, int charset, XLS_BOOK* book, const char* path)
{
    bkt_model& model = *book->model;
    // A book without sheets gets Sheet1 to Sheet3, and they stay in the book after the save.
    if (model.sheets.empty()) {
        for (int n = 1; n <= 3; ++n) {
            int rc = bkt_add_sheet(book, "Sheet" + std::to_string(n));
            if (rc != 0) {
                return rc;
            }
        }
        book->sheet_index = 0;
    }
    int recalc = bkt_recalc_book(book);
    if (recalc != 0) {
        return recalc;
    }
    bkt_prepare_tables(book);
    bool reversed = book->sheet_order == XLS_FLAG_ON;
    // Reversed only after recalculation and table preparation, which therefore see the book's own
    // order. Sheets A, B, C are written as C, B, A, with C in sheet1.xml.
    if (reversed) {
        std::reverse(model.sheets.begin(), model.sheets.end());
    }
    int rc = bkt_run_build(book, on_disk != 0, [&](bkt_package& package) { return build(package, path); });
    // The model itself was turned round, so it is turned back whatever code the build returned.
    if (reversed) {
        std::reverse(model.sheets.begin(), model.sheets.end());
    }
    (void)charset;
    return rc;
}

int bkt_run_build(XLS_BOOK* book, bool on_disk, const std::function<int(bkt_package&)>& build)
{
    bkt_model& model = *book->model;
    bkt_package package;
    package.book = book;
    package.on_disk = on_disk;
    int rc = 0;
    if (package.on_disk) {
        rc = bkt_temp_folder(book, package.folder);
        // A sub-folder of its own lets the clean-up below remove the whole tree without touching
        // the spill files next to it.
        if (rc == 0) package.folder += "/BKtemp";
    }
    if (rc == 0) {
        try {
            rc = build(package);
        } catch (const std::bad_alloc&) {
            // Memory ran out in a buffer of ours rather than in a memory file: the
            // disk build needs far less, so it gets its chance too.
            rc = package.on_disk ? -2 : BKT_REBUILD_ON_DISK;
        }
    }
    if (rc == BKT_REBUILD_ON_DISK && !package.on_disk) {
        // The half-built memory files go first, to free their memory for the second run. Kept
        // pictures are in another store, model.pictures, and survive.
        mdrop(model.store);
        model.store = nullptr;
        mfile_create(&model.store, 10000);
        package = bkt_package{};
        package.book = book;
        package.on_disk = true;
        rc = bkt_temp_folder(book, package.folder);
        if (rc == 0) {
            package.folder += "/BKtemp";
            rc = build(package);
        }
    }
    // Runs after success and failure alike; a folder that cannot be removed does not change the
    // result.
    if (package.on_disk && !package.folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(package.folder, ec);
    }
    return rc;
}
