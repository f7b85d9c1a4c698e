/*
 * Moves rows of a sheet out of memory into a temporary file and reads them back in the same order.
 * BOKS_write_row creates the folder and the sheet's file when the first row goes out, appends the
 * row and frees its cells. To read, call bkt_rewind_spill once and then bkt_read_spilled_row for
 * each row, which relies on the record layout of write_row. bkt_close_spill_files deletes the
 * files and the folder, and the spilled cells with them.
 */
#include "workbook/row_spill.h"

#include "workbook/book_guard.h"
#include "workbook/book_text.h"
#include "workbook/debug_log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write_all(FILE* fp, const void* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, fp) == n; }
bool read_all(FILE* fp, void* data, size_t n) { return n == 0 || std::fread(data, 1, n, fp) == n; }

// /data/a.b.xls gives a.b. A leading dot starts no extension, so .xls stays .xls, and a path
// ending in a slash gives BKtemp.
std::string book_base_name(const char* path)
{
    std::string name(path);
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name.empty() ? "BKtemp" : name;
}

// A row's record: row number and cell count, then per cell its type, format, whole
// number, text length and text. Gathered first, so a row costs one write.
int write_row(FILE* fp, int row_number, const bkt_row& row)
{
    std::string record;
    auto put = [&record](const void* data, size_t n) { record.append(static_cast<const char*>(data), n); };
    // Fields are stored in the machine's byte order without padding, and bkt_read_spilled_row must
    // match any change. Two cells, one with the text "ab" and one empty, take 8 + 15 + 13 = 36
    // bytes.
    int32_t head[2] = {row_number, row.used};
    put(head, sizeof head);
    for (int c = 0; c < row.used; ++c) {
        const bkt_cell& cell = row.cells[c];
        int32_t fields[3] = {cell.xf, cell.whole, static_cast<int32_t>(cell.text.size())};
        put(&cell.type, 1);
        put(fields, sizeof fields);
        record += cell.text;
    }
    return write_all(fp, record.data(), record.size()) ? 0 : -103;
}

}  // namespace

int bkt_temp_folder(XLS_BOOK* book, std::string& folder)
{
    bkt_model& model = *book->model;
    if (!model.temp_folder.empty()) {
        folder = model.temp_folder;
        return 0;
    }
    const char* root = std::getenv("BOKS_TEMP");
    if (root == nullptr || *root == '\0' || std::strlen(root) > XLS_PATH_LEN) {
        root = book->temp_path[0] != '\0' ? book->temp_path : bkt_temp_root();
    }
    std::string base = std::string(root) + "/" + book_base_name(book->path);
    // Tries the plain name, then the suffixes 1 to 99. Only a folder created here is accepted, so
    // bkt_close_spill_files does not remove one that was there before.
    for (int n = 0; n < 100; ++n) {
        std::string candidate = n == 0 ? base : base + std::to_string(n);
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            model.temp_folder = candidate;
            folder = candidate;
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return bkt_fail(book, -101, 3600, {"bkt_tempfile_path() bkt_tempfile_path()"});
}

int bkt_rewind_spill(bkt_sheet& sheet)
{
    if (sheet.spill == nullptr) {
        return -102;
    }
    // The stream was last written to, and C requires a flush or a seek before it may be read.
    return std::fflush(sheet.spill) == 0 && std::fseek(sheet.spill, 0, SEEK_SET) == 0 ? 0 : -102;
}

int bkt_read_spilled_row(bkt_sheet& sheet, int& row_number, std::vector<bkt_cell>& cells)
{
    int32_t head[2];
    // The end of the file gives -102 as well, so the caller must know how many rows to read.
    if (!read_all(sheet.spill, head, sizeof head) || head[1] < 0 || head[1] > BKT_MAX_COLUMNS) {
        return -102;
    }
    row_number = head[0];
    cells.assign(head[1], bkt_cell{});
    for (bkt_cell& cell : cells) {
        // A cell head takes 1 + 3 * 4 = 13 bytes. Its numbers start at offset 1, which is
        // unaligned, hence memcpy instead of a cast.
        unsigned char packed[1 + 3 * sizeof(int32_t)];
        int32_t fields[3];
        if (!read_all(sheet.spill, packed, sizeof packed)) {
            return -102;
        }
        cell.type = packed[0];
        std::memcpy(fields, packed + 1, sizeof fields);
        if (fields[2] < 0 || fields[2] > XLS_CELL_LEN) {
            return -102;
        }
        cell.xf = fields[0];
        cell.whole = fields[1];
        cell.text.resize(fields[2]);
        if (!read_all(sheet.spill, cell.text.data(), cell.text.size())) {
            return -102;
        }
    }
    return 0;
}

void bkt_close_spill_files(XLS_BOOK* book)
{
    bkt_model& model = *book->model;
    for (bkt_sheet& sheet : model.sheets) {
        if (sheet.spill != nullptr) {
            std::fclose(sheet.spill);
            sheet.spill = nullptr;
            std::remove(sheet.spill_path.c_str());
        }
    }
    // The files must be gone first, as rmdir removes only an empty folder. Clearing the name makes
    // the next bkt_temp_folder call create a new one.
    if (!model.temp_folder.empty()) {
        ::rmdir(model.temp_folder.c_str());
        model.temp_folder.clear();
    }
}

extern "C" int BOKS_write_row(XLS_BOOK* book, int row)
{
    return bkt_guarded(book, [&]() -> int {
        int rc = bkt_enter(book);
        if (rc != 0) {
            return rc;
        }
        if (row < 1 || row > BKT_MAX_ROWS) {
            return bkt_leave(book, -3);
        }
        bkt_model& model = *book->model;
        // With row_spill_start 100, row 100 stays in memory and row 101 may go out; 0 or less
        // turns spilling off.
        if (book->row_spill_start <= 0 || row <= book->row_spill_start || book->sheet_index < 0 ||
            book->sheet_index >= static_cast<int>(model.sheets.size())) {
            return 0;
        }
        bkt_sheet& sheet = model.sheets[book->sheet_index];
        int index = row - 1;
        // Rows are read back in file order, so only rows after the last spilled one may go.
        if (index >= static_cast<int>(sheet.rows.size()) || sheet.rows[index].spilled || index < sheet.spilled_rows) {
            return 0;
        }
        if (sheet.spill == nullptr) {
            std::string folder;
            rc = bkt_temp_folder(book, folder);
            if (rc != 0) {
                return bkt_leave(book, rc);
            }
            sheet.spill_path = folder + "/Sheet" + std::to_string(book->sheet_index + 1) + ".tmp";
            sheet.spill = std::fopen(sheet.spill_path.c_str(), "w+b");
            if (sheet.spill == nullptr) {
                return bkt_leave(book, bkt_fail(book, -101, 3103, {sheet.spill_path}));
            }
            std::setvbuf(sheet.spill, nullptr, _IOFBF, 1 << 16);  // every row goes out and back once
        }
        bkt_row& line = sheet.rows[index];
        if (write_row(sheet.spill, index, line) != 0) {
            return bkt_leave(book, bkt_fail(book, -103, 3122, {sheet.spill_path}));
        }
        // Marked only after the write succeeded, so a row that failed keeps its cells in memory.
        line.spilled = true;
        sheet.spilled_width = std::max(sheet.spilled_width, line.used);
        // The swap gives the memory back; clear() would keep the capacity.
        std::vector<bkt_cell>().swap(line.cells);
        sheet.spilled_rows = index + 1;
        // Row 1024 has index 1023 and completes the first block of 1024. The block stays if one of
        // its rows was not spilled or has a height, style or other property of its own.
        if ((index + 1) % sheet.rows.BLOCK == 0) {
            sheet.rows.release_spilled_block(index);  // the last row of its block
        }
        return 0;
    });
}
