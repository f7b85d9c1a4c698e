/*
 * Writes the rows of a run into one Excel book, a sheet for each table, or all table definitions
 * one below another on a single sheet. xlsx_run_begin opens the book and hangs an xlsx_run on
 * opt->out; the sink from xlsx_row_sink then gets a begin call for each table and a row call for
 * each row; xlsx_run_end saves the book and releases the run. The sheet in use is run.current, and
 * opt->out->row_ct holds the rows already on it, so the next row goes to row_ct + 1. Each sheet's
 * own count is kept in run.sheets, which lets a table that comes up again carry on where it
 * stopped. Library failures are turned into a message in opt->out->message and a return code.
 */
#include "writers/xlsx_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "values/file_names.h"
#include "core/console_text.h"
#include "core/native_path.h"
#include "core/same_file.h"
#include "values/charset_converter.h"
#include "rows/lob_capture.h"
#include "values/value.h"
#include "workbook/boks.h"
#include "writers/xlsx_cell_text.h"
#include "writers/xlsx_run.h"
#include "writers/xlsx_sheet_name.h"
#include "writers/xlsx_thumbnails.h"

namespace {

// This file's literals are Shift-JIS (console and messages); the book is UTF-8, so its
// texts are spelt as UTF-8 literals.
const char* book_text(const char8_t* text) { return reinterpret_cast<const char*>(text); }

int open_failed(const option* opt, const std::string& path)
{
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: Excelブックオープンエラー (\"%s\")", utf8_to_sjis(path).c_str());
    return RTN_OPEN;
}

// A given output file wins over everything, the folder included. Otherwise the book goes into the
// folder (the current one if none is given), named after the first selected table in table mode
// and by a fixed name in the other modes.
std::string book_path(const option* opt, const char* folder)
{
    if (opt->out_file[0] != '\0') return native_path(opt->out_file);
    std::string dir = folder != nullptr && folder[0] != '\0' ? folder : ".";
    if (opt->out_mode == OUT_MODE_TABLE && opt->selected_tables != nullptr && opt->selected_tables[0].name[0] != '\0') {
        return join_path(dir, safe_file_name(CS_SJIS, opt->selected_tables[0].name) + ".xlsx");
    }
    return join_path(dir, "Quillon.xlsx");
}

// A table's or column's name in the book.
std::string name_utf8(const table_plan& plan, const std::string& name)
{
    charset_converter cv;
    qln_charset_converter(plan.name_charset, CS_UTF8, &cv);
    std::string out;
    qln_charset_run(cv, name, out);
    if (xlsx_showable_utf8(out)) return out;
    // A name that is no text keeps its printable ASCII.
    for (char& c : out) {
        // Works byte by byte, so a three-byte character becomes three underscores. The result is
        // plain ASCII and therefore valid UTF-8 for the book.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '_';
    }
    return out;
}

void notify(xlsx_run& run, xlsx_notice_kind kind, const char* sjis_text)
{
    if (run.sink.notify != nullptr) run.sink.notify(run.sink.context, kind, sjis_text);
}

}  // namespace

int xlsx_library_failed(const option* opt, int rc)
{
    const char* text = opt->out->book != nullptr ? BOKS_error_mesg(opt->out->book) : "";
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: Excelブック作成エラー。(rc=%d %s)", rc,
                  utf8_to_sjis(text != nullptr ? text : "").c_str());
    return RTN_ERROR;
}

void xlsx_warn_once(const option* opt, bool* flag, const char* sjis_text)
{
    // Without a run there is nobody to notify, and the flag stays clear. xlsx_run_begin clears
    // both warning flags, so "once" means once a run.
    if (*flag || opt->out->xlsx == nullptr) return;
    *flag = true;
    notify(*opt->out->xlsx, XLSX_NOTICE_WARNING, sjis_text);
}

std::string xlsx_cell(int row, int column)
{
    char name[16];
    if (BOKS_cell_name(row, column, name) != 0) return std::string();
    return name;
}

void xlsx_notice_to_stderr(void*, xlsx_notice_kind, const char* sjis_text)
{
    console_printf(stderr, "%s\n", sjis_text);
}

int xlsx_run_begin(const option* opt, const char* folder, xlsx_notice_sink sink)
{
    // The unique_ptr owns the run until the very end, so each early return below deletes it and
    // leaves opt->out->book and opt->out->xlsx as they were.
    std::unique_ptr<xlsx_run> run(new (std::nothrow) xlsx_run);
    if (run == nullptr) return RTN_NOMEMORY;
    run->sink = sink;
    std::string path = book_path(opt, folder);
    // The option string quotes the path, and the library keeps at most XLS_PATH_LEN bytes.
    if (path.find('"') != std::string::npos || path.size() >= XLS_PATH_LEN) return open_failed(opt, path);
    int rc = refuse_dump_as_output(opt, path);
    if (rc != RTN_OK) return rc;
    std::string option = "CHARSET=UTF8 EXCEL=\"" + path + "\"";
    if (BOKS_open_book(&run->book, option.c_str()) != 0) return open_failed(opt, path);
    // The library may append ".xlsx"; the final path is checked against the dump again.
    if ((rc = refuse_dump_as_output(opt, run->book.path)) != RTN_OK) {
        // The book is already open at this point, so it is freed before the run that contains it
        // goes away.
        BOKS_free_book(&run->book);
        return rc;
    }
    opt->out->warned_excel = false;
    opt->out->warned_thumbnail = false;
    opt->out->row_ct = 0;
    // Rows past the first thousand of a sheet leave memory once written (the library's row
    // spill), so that a large table does not hold the whole sheet in memory.
    run->book.row_spill_start = XLSX_ROWS_IN_MEMORY;
    // The book is a member of the run, so this pointer is good only as long as the run lives. The
    // two pointers are set together here and cleared together in release_run.
    opt->out->book = &run->book;
    opt->out->xlsx = run.release();
    return RTN_OK;
}

namespace {

int open_sheet(const option* opt, xlsx_run& run, const std::string& name, const char* mode)
{
    // The name stands in quotes inside the option string. It cannot end them early, because
    // xlsx_sheet_candidate has replaced any double quote.
    std::string option = "sheet_name=\"" + name + "\" mode=" + mode;
    return BOKS_open_sheet(&run.book, option.c_str());
}

// Prepares the table's converters and column letters.
int prepare_columns(xlsx_run& run, const table_plan& plan)
{
    try {
        const size_t n = plan.columns.size();
        // One entry more than the plan has columns: the last converter uses the table's own
        // character set and has the next column letter. A plan of three columns prepares A to D.
        run.converters.assign(n + 1, charset_converter{});
        run.columns.clear();
        for (size_t i = 0; i <= n; ++i) {
            int charset = i < n ? plan.columns[i].charset : plan.charset;
            qln_charset_converter(charset, CS_UTF8, &run.converters[i]);
            char letters[8];
            if (BOKS_column_name(static_cast<int>(i) + 1, letters) != 0) letters[0] = '\0';
            run.columns.emplace_back(letters);
        }
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}

// Goes to the table's sheet: a new one for a table met first, the same again (rows follow
// the old ones) for a table met before.
int go_to_sheet(const option* opt, xlsx_run& run, const table_plan& plan)
{
    std::string owner = name_utf8(plan, plan.owner);
    std::string name = name_utf8(plan, plan.name);
    // Tables are told apart by this full key and not by sheet name, since a sheet name may have
    // been cut, had characters replaced or been given a suffix.
    std::string key = owner + "." + name;
    // Converters and letters belong to the current table, so they are rebuilt on each visit, also
    // when the sheet exists already.
    int rc = prepare_columns(run, plan);
    if (rc != RTN_OK) return rc;
    for (size_t i = 0; i < run.sheets.size(); ++i) {
        if (run.sheets[i].key != key) continue;
        if ((rc = open_sheet(opt, run, run.sheets[i].name, "update")) != 0) {
            std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: Excelブックシート更新エラー。(rc=%d sheet=%s.%s)", rc,
                          utf8_to_sjis(owner).c_str(), utf8_to_sjis(name).c_str());
            return RTN_ERROR;
        }
        run.current = static_cast<int>(i);
        // Rows continue below the old ones: a sheet left with 120 rows takes its next one at 121.
        // A count above zero also keeps sink_begin from writing the headings again.
        opt->out->row_ct = run.sheets[i].rows;
        return RTN_OK;
    }
    std::vector<std::string> taken;
    for (const auto& s : run.sheets) taken.push_back(s.name);
    std::string sheet = xlsx_unique_sheet_name(taken, xlsx_sheet_candidate(owner, name));
    if ((rc = open_sheet(opt, run, sheet, "create")) != 0) return xlsx_library_failed(opt, rc);
    // Recorded only after the library has created the sheet, so a failed creation leaves neither
    // an entry nor a reserved name.
    run.sheets.push_back({key, sheet, 0});
    run.current = static_cast<int>(run.sheets.size()) - 1;
    opt->out->row_ct = 0;
    return RTN_OK;
}

// Puts a text into a cell as it stands, and styles it with `style` ("%s" for the cell).
int put_styled(const option* opt, const std::string& cell, const std::string& text, const char* style)
{
    int rc = BOKS_put_literal(opt->out->book, cell.c_str(), text.c_str(), static_cast<int>(text.size()), BOKS_LITERAL_TEXT);
    if (rc == 0 && style != nullptr) {
        char properties[128];
        // The cell is passed twice because the styles name it twice: for B1 the blue one becomes
        // "B1.FONT.COLOR=BLUE B1.FONT.STYLE=BOLD". A style may hold no more than two "%s".
        std::snprintf(properties, sizeof properties, style, cell.c_str(), cell.c_str());
        rc = BOKS_put_values(opt->out->book, properties);
    }
    return rc;
}

// Relies on go_to_sheet having run for this table, which sets the column letters and run.current.
// The sheet's own count is raised along with row_ct, so that a later return to the sheet starts
// below the headings.
int heading_row(const option* opt, const table_plan& plan, bool types, const char* style)
{
    const int row = opt->out->row_ct + 1;
    for (size_t i = 0; i < plan.columns.size(); ++i) {
        const column_plan& c = plan.columns[i];
        std::string text = types ? c.type_text : name_utf8(plan, c.name);
        int rc = put_styled(opt, opt->out->xlsx->columns[i] + std::to_string(row), text, style);
        if (rc != 0) return xlsx_library_failed(opt, rc);
    }
    ++opt->out->row_ct;
    opt->out->xlsx->sheets[static_cast<size_t>(opt->out->xlsx->current)].rows = opt->out->row_ct;
    return RTN_OK;
}

// Each heading row raises row_ct, so the type row lands below the names, and with both switched on
// the data begins at row 3.
int headings(const option* opt, const table_plan& plan)
{
    int rc = RTN_OK;
    if (opt->is_header == FLAG_YES) rc = heading_row(opt, plan, false, "%s.FONT.COLOR=BLUE %s.FONT.STYLE=BOLD");
    if (rc == RTN_OK && opt->is_type_row == FLAG_YES) {
        rc = heading_row(opt, plan, true, "%s.FONT.COLOR=FUCHSIA %s.FONT.STYLE=BOLD");
    }
    return rc;
}

// The table-definition block (owner, name, columns and types) below the previous one.
int write_definition(const option* opt, xlsx_run& run, const table_plan& plan)
{
    int rc = 0;
    if (run.sheets.empty()) {
        if ((rc = BOKS_open_sheet(opt->out->book, nullptr)) != 0) return xlsx_library_failed(opt, rc);
        // The single definitions sheet is entry 0 and serves all tables, so its key and name stay
        // empty; only its row count is used.
        run.sheets.push_back({std::string(), std::string(), 0});
        run.current = 0;
    }
    const int r = run.sheets[0].rows + 1;
    const char* bold_blue = "%s.FONT.COLOR=BLUE %s.FONT.STYLE=BOLD";
    const char* bold_black = "%s.FONT.COLOR=BLACK %s.FONT.STYLE=BOLD";
    struct piece {
        int row, column;
        std::string text;
        const char* style;
    };
    const piece pieces[] = {
        {r, 1, book_text(u8"ユーザ名"), bold_blue},
        {r, 2, book_text(u8"テーブル名"), bold_blue},
        {r + 1, 1, name_utf8(plan, plan.owner), bold_black},
        {r + 1, 2, name_utf8(plan, plan.name), bold_black},
        {r + 3, 1, book_text(u8"カラム名"), bold_blue},
        {r + 3, 2, book_text(u8"データ型"), bold_blue},
    };
    if ((rc = BOKS_put_values(opt->out->book, "A.WIDTH=30 B.WIDTH=30 C.WIDTH=30")) != 0) return xlsx_library_failed(opt, rc);
    for (const piece& p : pieces) {
        if ((rc = put_styled(opt, xlsx_cell(p.row, p.column), p.text, p.style)) != 0) {
            return xlsx_library_failed(opt, rc);
        }
    }
    const int columns = static_cast<int>(plan.columns.size());
    for (int i = 0; i < columns; ++i) {
        const column_plan& c = plan.columns[static_cast<size_t>(i)];
        const int row = r + 4 + i;
        if ((rc = put_styled(opt, xlsx_cell(row, 1), name_utf8(plan, c.name), nullptr)) != 0 ||
            (rc = put_styled(opt, xlsx_cell(row, 2), c.type_text, nullptr)) != 0) {
            return xlsx_library_failed(opt, rc);
        }
    }
    // Points at the block's last row. A first table with three columns has titles in row 1, names
    // in row 2, column headings in row 4 and columns in rows 5 to 7: r is 1, the count becomes 7
    // and the next block starts at row 8.
    run.sheets[0].rows = r + 3 + columns;
    opt->out->row_ct = run.sheets[0].rows;
    return RTN_OK;
}

// VAL_TIMESTAMP is not among these, so timestamps go into the book as text.
bool typed_kind(int type) { return type == VAL_NUMBER || type == VAL_DATE || type == VAL_DATETIME; }

// One field into its cell: numbers and dates typed, everything else as text exactly.
int put_field(const option* opt, xlsx_run& run, const row_field& f, size_t i, const std::string& cell)
{
    if (f.typed != nullptr && typed_kind(f.typed->type)) {
        return BOKS_put_literal(opt->out->book, cell.c_str(), f.text, f.length, BOKS_LITERAL_TYPED);
    }
    // The caller has already skipped fields of length zero or less, which the cast to size_t
    // depends on. run.text is a work buffer reused from field to field; a value that cannot be
    // shown is replaced in it by the marker, and the row goes on.
    if (!xlsx_cell_text(run.converters[i], std::string_view(f.text, static_cast<size_t>(f.length)), run.text)) {
        xlsx_warn_once(opt, &opt->out->warned_excel, "Excelで表示できない文字列が存在しています。");
        run.text = book_text(u8"【Not Text】");
    }
    return BOKS_put_literal(opt->out->book, cell.c_str(), run.text.c_str(), static_cast<int>(run.text.size()),
                            BOKS_LITERAL_TEXT);
}

// Searches by column number because the captured values need not include one for each LOB column;
// null means that none was kept.
const captured_lob* captured_of(const row_lobs* lobs, int column)
{
    for (int k = 0; lobs != nullptr && k < lobs->count; ++k) {
        if (lobs->values[k].column == column) return &lobs->values[k];
    }
    return nullptr;
}

// The row's LOB values as the reader kept them, in column order; a LOB column the reader
// met no bytes for holds no value (NULL).
int place_captured_lobs(const option* opt, const table_plan& plan, int row, const row_lobs* lobs)
{
    xlsx_lob cells[XLSX_LOBS_PER_ROW];
    int n = 0;
    for (const column_plan& c : plan.columns) {
        if (!xlsx_is_lob_column(c.type)) continue;
        // Further LOB columns are dropped quietly here; place_lob_thumbnails walks the plan
        // itself, meets the eleventh and gives the warning.
        if (n == XLSX_LOBS_PER_ROW) break;
        xlsx_lob& lob = cells[n++];
        // Set for each column as soon as the reader delivered a capture at all. A column without
        // an entry is then captured with length 0, which is shown as NULL; without a capture it
        // would show as "Not Image" or "Not Text".
        lob.captured = lobs != nullptr;
        if (const captured_lob* kept = captured_of(lobs, c.index)) {
            lob.bytes = kept->bytes.data();
            lob.length = kept->bytes.size();
            lob.too_long = kept->too_long;
            lob.is_null = kept->is_null;
        }
    }
    return place_lob_thumbnails(opt, plan, row, cells, n, xlsx_clob_utf16(plan.charset));
}

bool has_long_raw(const table_plan& plan)
{
    for (const column_plan& c : plan.columns) {
        if (c.type == COL_LONG_RAW) return true;
    }
    return false;
}

int no_book(const option* opt, const char* where)
{
    std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: 内部処理エラー(%s() no book)", where);
    return RTN_ERROR;
}

int sink_begin(void* self, const table_plan& plan)
{
    const option* opt = static_cast<const option*>(self);
    if (opt->out->xlsx == nullptr || opt->out->book == nullptr) return no_book(opt, "xlsx_begin_table");
    if (opt->out_mode == OUT_MODE_DEFINITIONS) return write_definition(opt, *opt->out->xlsx, plan);
    int rc = go_to_sheet(opt, *opt->out->xlsx, plan);
    // A sheet met first gets its heading rows now, so that a table without rows has them too.
    if (rc == RTN_OK && opt->out->row_ct == 0) rc = headings(opt, plan);
    return rc;
}

int sink_row(void* self, const table_plan& plan, const row_view& view)
{
    const option* opt = static_cast<const option*>(self);
    if (opt->out->xlsx == nullptr || opt->out->book == nullptr) return no_book(opt, "xlsx_write_row");
    xlsx_run& run = *opt->out->xlsx;
    const int row = opt->out->row_ct + 1;
    if (row > XLSX_MAX_ROWS) {
        // Remembered so that limit_warning can tell the sheet's own limit from the row count the
        // user asked for; both arrive there as RTN_MAXROWS.
        run.row_limit = true;
        return RTN_MAXROWS;
    }
    const bool thumbnails = opt->is_thumbnail == FLAG_YES;
    const std::string number = std::to_string(row);
    int values = view.count;
    // A row may carry more fields than its record has columns; the surplus is not written.
    if (view.rec != nullptr) values = std::min(values, view.rec->column_ct);
    int rc = 0;
    for (int i = 0; i < values; ++i) {
        const row_field& f = view.fields[i];
        const size_t at = static_cast<size_t>(i);
        // With thumbnails the LOB columns are placed after the row.
        if (f.length <= 0 || (thumbnails && xlsx_is_lob_column(plan.columns[at].type))) continue;
        if ((rc = put_field(opt, run, f, at, run.columns[at] + number)) != 0) return xlsx_library_failed(opt, rc);
    }
    // A Data Pump LONG RAW column is not read; the cell after the values says so.
    if (plan.dump_kind == DUMP_KIND_DATAPUMP && has_long_raw(plan)) {
        // xlsx_cell counts columns from 1, so values + 1 is the first one after the row's values:
        // with three values, column D.
        rc = BOKS_put_literal(opt->out->book, xlsx_cell(row, values + 1).c_str(), "%LONG_RAW%", -1, BOKS_LITERAL_TEXT);
        if (rc != 0) return xlsx_library_failed(opt, rc);
    }
    // row_ct itself is not raised here; this function only reads it, unlike heading_row, which
    // counts its own rows.
    run.sheets[static_cast<size_t>(run.current)].rows = row;
    // Its return code is passed on unchanged, since place_lob_thumbnails has already set the
    // message and its codes differ from RTN_ERROR. It has to come before BOKS_write_row, after
    // which a row past the first thousand may have left memory.
    if (thumbnails && (rc = place_captured_lobs(opt, plan, row, view.lobs)) != RTN_OK) return rc;
    if ((rc = BOKS_write_row(opt->out->book, row)) != 0) return xlsx_library_failed(opt, rc);
    return RTN_OK;
}

}  // namespace

row_sink xlsx_row_sink(option* opt)
{
    // The sink keeps only the pointer to opt, so opt has to outlive it. LOB capture is requested
    // just for runs with thumbnails.
    row_sink sink;
    sink.self = opt;
    sink.begin = sink_begin;
    sink.row = sink_row;
    sink.wants_lobs = opt->is_thumbnail == FLAG_YES;
    return sink;
}
namespace {

void release_run(const option* opt)
{
    if (opt->out->xlsx == nullptr) return;
    // The book lies inside the run and has to be freed before the delete. Clearing both pointers
    // afterwards makes a second call do nothing and sends a late sink call to no_book.
    if (opt->out->xlsx->book.model != nullptr) BOKS_free_book(&opt->out->xlsx->book);
    delete opt->out->xlsx;
    opt->out->xlsx = nullptr;
    opt->out->book = nullptr;
}

void limit_warning(const option* opt)
{
    char text[256];
    // A negative max_rows means that no count was set by the user, so the sheet's limit is the one
    // to report.
    if (opt->out->xlsx->row_limit || opt->max_rows < 0) {
        std::snprintf(text, sizeof text, "WARNING: Excelの最大出力行数(%d)に達しました。", XLSX_MAX_ROWS);
    } else {
        std::snprintf(text, sizeof text, "WARNING: 最大出力件数(%lld)に達しました。",
                      static_cast<long long>(opt->max_rows));
    }
    notify(*opt->out->xlsx, XLSX_NOTICE_WARNING, text);
}

}  // namespace

int xlsx_run_end(const option* opt, int reader_rc)
{
    if (opt->out->xlsx == nullptr) return reader_rc;
    // After a reader failure the book is thrown away unsaved and the reader's code is handed back.
    // RTN_MAXROWS is no failure: the rows so far are saved, a warning goes out and the run ends
    // with RTN_OK.
    if (reader_rc != RTN_OK && reader_rc != RTN_MAXROWS) {
        release_run(opt);
        return reader_rc;
    }
    if (reader_rc == RTN_MAXROWS) limit_warning(opt);
    xlsx_run& run = *opt->out->xlsx;
    int rc = 0;
    // A run that met no table still leaves a book that opens.
    if (run.sheets.empty() && (rc = BOKS_open_sheet(opt->out->book, nullptr)) != 0) {
        xlsx_library_failed(opt, rc);
        release_run(opt);
        return RTN_ERROR;
    }
    // Copied before the book is closed, so that the closing notice does not depend on what the
    // book still holds afterwards.
    std::string path = run.book.path;
    if ((rc = BOKS_close_book(opt->out->book, "SAVE")) != 0) {
        // The library's text has to be read before release_run frees the book it comes from.
        const char* text = BOKS_error_mesg(opt->out->book);
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: Excelブック保存エラー。(rc=%d %s)", rc,
                      utf8_to_sjis(text != nullptr ? text : "").c_str());
        release_run(opt);
        return RTN_ERROR;
    }
    char text[PATH_SIZE + 64];
    std::snprintf(text, sizeof text, "Excelブック(%s)を出力しました。",
                  utf8_to_sjis(std::filesystem::path(path).filename().string()).c_str());
    // Has to come before release_run, because the notice sink is part of the run.
    notify(run, XLSX_NOTICE_INFORMATION, text);
    release_run(opt);
    return RTN_OK;
}
