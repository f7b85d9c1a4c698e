/*
 * Fills the LOB cells of one row of the open book, walking the plan's columns and taking the next
 * captured value at each LOB column. Binary types go to place_picture and character types to
 * place_text; a value neither can show gets a marker text, so one bad value does not stop the run.
 * Library and memory failures do stop it: they end the loop and are turned into a message and
 * return code at the end of place_lob_thumbnails. The two limits, on rows and on LOBs in a row,
 * only warn and leave the remaining cells alone.
 */
#include "writers/xlsx_thumbnails.h"

#include <cstdio>
#include <string>

#include "core/console_text.h"
#include "pictures/file_kinds.h"
#include "pictures/thumbnail.h"
#include "values/charset_converter.h"
#include "values/charset_table.h"
#include "writers/xlsx_cell_text.h"
#include "writers/xlsx_run.h"

namespace {

constexpr int LONGEST_CLOB_CHARS = 4000;
// One less than XLSX_MAX_ROWS: the sheet's very last row can still take ordinary values, but its
// LOBs are not placed.
constexpr int LAST_THUMBNAIL_ROW = 1048575;

const char* book_text(const char8_t* text) { return reinterpret_cast<const char*>(text); }

int put_marker(const option* opt, const std::string& cell, const char8_t* marker)
{
    return BOKS_put_literal(opt->out->book, cell.c_str(), book_text(marker), -1, BOKS_LITERAL_TEXT);
}

// Cuts a UTF-8 text after `chars` characters.
void cut_chars(std::string& text, int chars)
{
    size_t pos = 0;
    for (int n = 0; n < chars && pos < text.size(); ++n) {
        // Steps over the lead byte, then over its continuation bytes, so pos comes to rest only on
        // the start of a character or at the end of the text.
        do ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
    }
    text.resize(pos);
}

int place_picture(const option* opt, const std::string& cell, const xlsx_lob& lob)
{
    // The order matters: a value that ran too long is reported as such whatever else is set, and
    // an empty value counts as NULL only if it was captured. A default xlsx_lob therefore ends as
    // "Not Image".
    if (lob.too_long) return put_marker(opt, cell, u8"【Too Long】");
    if (lob.is_null || (lob.captured && lob.length == 0)) return put_marker(opt, cell, u8"【NULL】");
    if (!lob.captured) return put_marker(opt, cell, u8"【Not Image】");
    qln_thumbnail thumb;
    switch (qln_lob_thumbnail(lob.bytes, lob.length, qln_thumbnail_geometry(opt->thumbnail_size).box, thumb)) {
    case qln_lob_picture::thumbnail:
        return BOKS_put_image_memory(opt->out->book, cell.c_str(), QLN_KIND_JPEG, thumb.jpeg.data(),
                                     static_cast<int>(thumb.jpeg.size()), thumb.width, thumb.height,
                                     QLN_THUMBNAIL_SCALE, QLN_THUMBNAIL_OFFSET, QLN_THUMBNAIL_OFFSET, "");
    case qln_lob_picture::too_long: return put_marker(opt, cell, u8"【Too Long】");
    case qln_lob_picture::no_memory: return RTN_NOMEMORY;
    default: return put_marker(opt, cell, u8"【Not Image】");
    }
}

int place_text(const option* opt, const std::string& cell, const xlsx_lob& lob, int charset)
{
    if (lob.too_long) return put_marker(opt, cell, u8"【Too Long】");
    if (lob.is_null || (lob.captured && lob.length == 0)) return put_marker(opt, cell, u8"【NULL】");
    if (!lob.captured) return put_marker(opt, cell, u8"【Not Text】");
    charset_converter cv;
    qln_charset_converter(charset, CS_UTF8, &cv);
    std::string text;
    if (!xlsx_cell_text(cv, std::string_view(reinterpret_cast<const char*>(lob.bytes), lob.length), text)) {
        xlsx_warn_once(opt, &opt->out->warned_excel, "Excelで表示できない文字列が存在しています。");
        return put_marker(opt, cell, u8"【Not Text】");
    }
    // This is the limit that takes effect: xlsx_cell_text has cut to 65534 bytes, but 4000
    // characters of UTF-8 need at most 16000.
    cut_chars(text, LONGEST_CLOB_CHARS);
    int rc = BOKS_put_literal(opt->out->book, cell.c_str(), text.c_str(), static_cast<int>(text.size()), BOKS_LITERAL_TEXT);
    if (rc != 0) return rc;
    return BOKS_put_values(opt->out->book, (cell + ".WRAP=TRUE").c_str());
}

}  // namespace

bool xlsx_is_lob_column(int type)
{
    return type == COL_BLOB || type == COL_LONG_RAW || type == COL_CLOB || type == COL_NCLOB;
}

// A set that is neither one of the four named here nor in the table counts as single-byte, so its
// CLOBs are read in the column's own set.
bool xlsx_clob_utf16(int charset)
{
    if (charset == CS_SJIS || charset == CS_EUC || charset == CS_UTF8 || charset == CS_UTF16) return true;
    for (const oracle_charset& set : qln_charset_table()) {
        if (set.code == charset) return set.max_char_bytes > 1;
    }
    return false;
}

int place_lob_thumbnails(const option* opt, const table_plan& plan, int row, const xlsx_lob* lobs, int lob_count,
                         bool clob_utf16)
{
    if (opt->out_method != OUT_METHOD_EXCEL || opt->is_thumbnail != FLAG_YES) return RTN_OK;
    if (opt->out->book == nullptr || opt->out->xlsx == nullptr) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "QLN-04000: 内部処理エラー(\"Excelブックがオープンされていません。\")。");
        return 253;
    }
    char height[48];
    std::snprintf(height, sizeof height, "%d.HEIGHT=%d", row, qln_thumbnail_geometry(opt->thumbnail_size).row_height);
    int rc = BOKS_put_values(opt->out->book, height);
    // n counts LOB columns only, while i runs over all columns: n picks the value and i the cell.
    int n = 0;
    const int columns = static_cast<int>(plan.columns.size());
    for (int i = 0; rc == 0 && i < columns; ++i) {
        const int type = plan.columns[static_cast<size_t>(i)].type;
        if (!xlsx_is_lob_column(type)) continue;
        if (row > LAST_THUMBNAIL_ROW) {
            // Both limits share warned_thumbnail, so once one of them has been reported the other
            // stays silent for the rest of the run. Leaving the loop keeps rc at 0, and the row
            // counts as placed.
            xlsx_warn_once(opt, &opt->out->warned_thumbnail, "Excel最大行数を超えました。");
            break;
        }
        if (n == XLSX_LOBS_PER_ROW) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "レコード内のLOBデータ数がサムネイル制限数(%d)を超えました。\nこれ以降のLOBデータは無視します。",
                          XLSX_LOBS_PER_ROW);
            xlsx_warn_once(opt, &opt->out->warned_thumbnail, text);
            break;
        }
        // A LOB column beyond the values passed in gets an empty, uncaptured one and so shows a
        // "Not Image" or "Not Text" marker.
        const xlsx_lob lob = n < lob_count ? lobs[n] : xlsx_lob{};
        const std::string cell = xlsx_cell(row, i + 1);
        if (type == COL_BLOB || type == COL_LONG_RAW) {
            rc = place_picture(opt, cell, lob);
        } else {
            const bool utf16 = type == COL_NCLOB || clob_utf16;
            rc = place_text(opt, cell, lob, utf16 ? CS_UTF16 : plan.columns[static_cast<size_t>(i)].charset);
        }
        ++n;
    }
    if (rc == RTN_NOMEMORY) {
        std::snprintf(opt->out->message, MESSAGE_SIZE, "ERROR: メモリ不足です。処理を中断します。");
        return 254;
    }
    if (rc != 0) {
        const char* text = BOKS_error_mesg(opt->out->book);
        std::snprintf(opt->out->message, MESSAGE_SIZE, "QLN-04000: 内部処理エラー(\"%s\")。",
                      utf8_to_sjis(text != nullptr ? text : "").c_str());
        return RTN_ERROR;
    }
    return RTN_OK;
}
