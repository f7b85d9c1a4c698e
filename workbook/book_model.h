// The workbook's in-memory model: sheets, rows, cells and the interned style records
// that the package writer turns into XML. All texts here are UTF-8.
#pragma once

#include "workbook/boks.h"
#include "workbook/row_list.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct MFPTR;
struct MFILE;

// Cell type codes.
enum {
    CELL_TEXT = 0,
    CELL_INTEGER = 11,
    CELL_DECIMAL = 12,
    CELL_PERCENT = 13,
    CELL_PERCENT2 = 14,
    CELL_DATE = 20,
    CELL_DATETIME = 21,
    CELL_TIME = 23,
    CELL_TIME_SECONDS = 24,
    CELL_SHARED = 41,
    CELL_INLINE = 42,        // text kept in the cell itself (rows that spill), not in the shared strings
    CELL_FORMULA = 50,
    CELL_FORMULA_VALUE = 51,
    CELL_TEMPLATE = 60,      // a template's cell as it stands: attributes, "\x01", content
    CELL_EMPTY = 255,
};

// Results inside the library besides the shared RTN_ codes.
constexpr int BKT_NEXT_ROW = 49;          // check: this property row does not fit
constexpr int BKT_END_OF_TEXT = 1403;     // tokenizer: nothing left
constexpr int BKT_REBUILD_ON_DISK = 1234; // a memory file could not grow
constexpr int BKT_API_OVERFLOW = -909;
constexpr int BKT_NOT_FOUND = -801;
constexpr int BKT_EXISTS = -5;

constexpr int BKT_MAX_ROWS = 1048576;
constexpr int BKT_MAX_COLUMNS = 16384;
constexpr int BKT_MAX_FONTS = 512;
constexpr int BKT_MAX_FILLS = 64000;
constexpr int BKT_MAX_BORDERS = 64000;
constexpr int BKT_MAX_NUMFMTS = 500;
constexpr int BKT_MAX_XFS = 64000;
constexpr int BKT_TOKEN_KEYWORD = 4000;
constexpr int BKT_TOKEN_VALUE = 65536;
constexpr int BKT_SECTION_LEN = 256;

// Preset cell formats made by BOKS_open_book.
enum {
    XF_GENERAL = 0,
    XF_DATE = 1,
    XF_DATETIME = 2,
    XF_TIME = 3,
    XF_ELAPSED = 4,
    XF_PERCENT = 6,
    XF_HYPERLINK = 7,
};

struct bkt_cell {
    std::string text;        // integer/decimal text, day fraction, CELL_TEXT text, formula
    int xf = -1;             // cell-format index, -1 = none
    int whole = 0;           // serial day or shared-string index
    unsigned char type = CELL_EMPTY;
};

struct bkt_row {
    std::vector<bkt_cell> cells;
    int used = 0;            // highest column touched plus one
    int height = -1;         // hundredths of a point, -1 = default
    int style = -1;          // row cell format, -1 = none
    bool hidden = false;
    bool page_break = false;
    bool spilled = false;    // cells moved to the row spill file
};

struct bkt_range {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;  // 0-based, inclusive
};

// A colour: code of the colour table, -1 RGB as given, -2 none.
struct bkt_color {
    int code = -2;
    unsigned char rgb[3] = {0, 0, 0};
    bool operator==(const bkt_color&) const = default;
};

struct bkt_font {
    int code = 10;           // -1 = a name given as text
    std::string name;
    double size = 11.0;
    bkt_color color{0, {0, 0, 0}};
    unsigned char style = 0;       // 0x01 italic, 0x02 bold, 0x04 underline, 0x20 hyperlink look
    unsigned char decoration = 0;  // 0x10 strike, 0x40 superscript, 0x80 subscript
    bool operator==(const bkt_font&) const = default;
};

struct bkt_fill {
    int pattern = 0;
    bkt_color fg;
    bkt_color bg;
    int gradient = 0;        // 0 none, 1.. the gradient kinds
    bkt_color color1;
    bkt_color color2;
    int variation = 0;
    bool operator==(const bkt_fill&) const = default;
};

enum { SIDE_LEFT, SIDE_RIGHT, SIDE_TOP, SIDE_BOTTOM, SIDE_DIAGONAL, SIDE_COUNT };

struct bkt_border {
    int style[SIDE_COUNT] = {0, 0, 0, 0, 0};
    bool diagonal_up = false;
    bool diagonal_down = false;
    bkt_color color{0, {0, 0, 0}};
    bkt_color side_color[SIDE_COUNT] = {{-3, {}}, {-3, {}}, {-3, {}}, {-3, {}}, {-3, {}}};  // -3 = the border's
    bool operator==(const bkt_border&) const = default;
};

struct bkt_numfmt {
    int kind = 0;
    int decimals = 0;
    std::string code;        // formatCode as written in the attribute
    int id = 0;              // given at write time
    bool operator==(const bkt_numfmt&) const = default;
};

struct bkt_xf {
    int builtin = 0;         // built-in number format id, used when numfmt < 0
    int numfmt = -1;         // number-format record index
    int font = 0;
    int fill = 0;
    int border = 0;
    int parent = 0;
    int align = 0;           // alignment code of the ALIGN table, 0 = none
    unsigned char flags = 0; // 0x01 vertical text, 0x02 wrap, 0x04 shrink
    unsigned char kind = 0;  // 1 apply the number format, 2 quote prefix
    bool unlocked = false;
    int rotation = -1;       // text rotation, -1 none
    int indent = 0;
    bool operator==(const bkt_xf&) const = default;
};

struct bkt_run {
    XLS_SST_RUN format;
    std::string text;
};

struct bkt_sst_entry {
    std::string text;
    std::vector<bkt_run> runs;   // rich text when not empty
};

// The value of a formula cell computed before the save.
struct bkt_cached {
    std::string value;       // as written in <v>
    const char* type = "";   // attributes of the cell element: " t=\"b\"", " t=\"e\"" or none
};

// A hyperlink of a cell: to a URL or file (a relationship of the sheet), to a place in
// this book, or to a place in another book.
enum bkt_link_kind { LINK_EXTERNAL, LINK_PLACE, LINK_BOOK };
struct bkt_link {
    int row = 0, column = 0;
    bkt_link_kind kind = LINK_EXTERNAL;
    std::string target;      // URL or file
    std::string location;    // 'Sheet'!A1
    std::string display;
};

// One section of the page header or footer: its text and the font it is printed in
// (unset parts take the book's default font).
struct bkt_hf_section {
    std::string text;
    std::string font_name;   // empty: the default font's
    double size = 0;         // 0: the default font's
    bkt_color color;         // code -2: the default font's
    int style = -1;          // font style byte, -1: the default font's
};
enum { HF_HEADER_LEFT, HF_HEADER_CENTER, HF_HEADER_RIGHT, HF_FOOTER_LEFT, HF_FOOTER_CENTER, HF_FOOTER_RIGHT, HF_COUNT };

// A table over a range of the sheet; its first row holds the column names.
struct bkt_table {
    bkt_range range;
    int number = 0;          // book-wide: table%d.xml and its name "テーブル%d"
    std::string style;       // TableStyleLight%d, TableStyleMedium%d or TableStyleDark%d
};

// A data validation: list, whole, decimal, date or time, with its bounds.
struct bkt_validation {
    bkt_range range;
    std::string type;
    std::string formula1, formula2;
};

// A data-bar conditional format.
struct bkt_data_bar {
    bkt_range range;
    bkt_color color;
    int number = 0;          // book-wide, for its extension id
};

// A sparkline in a cell, drawn from a range of the same sheet.
struct bkt_sparkline {
    int row = 0, column = 0;
    bkt_range data;
    int kind = 0;            // 0 line, 1 column, 2 win/loss
};

// Options of a chart: set for the charts to come by CHART.* items, or for one chart by
// items inside its .CHART value. Numbers below 0 (-1000 for rotations) mean unset.
struct bkt_chart_options {
    std::string title;
    int title_size = 0, x_axis_size = 0, y_axis_size = 0, legend_size = 0;
    bool legend = true;
    std::string legend_position = "r";
    int rotate_x = -1000, rotate_y = -1000, depth = -1, perspective = -1;
    int grouping = 0;        // 0 standard, 1 stacked, 2 percent stacked
    int style = 0;           // chart style 1..48, 0 none
    bool has_location = false;
    bkt_range location;
    bool has_min = false, has_max = false, has_major = false;
    double min = 0, max = 0, major = 0;
    bkt_color back, gradient1, gradient2;
    int trendline = 0;       // 0 none, 1 linear, 2 logarithmic, 3 polynomial
    int forward = 0;
    int data_label = 0;      // 0 none, 1 series name, 2 category, 3 value, 4 percentage
    int gap_width = -1;
    bool series_lines = false;
    bool switched = false;   // series from the other direction
};

// A chart over a range of a sheet.
struct bkt_chart {
    int kind = 0;            // index of the chart kind table
    int sheet = 0;
    int number = 0;          // chart%d.xml, book-wide
    bkt_range data;
    bkt_chart_options options;
};

// A comment (note) on a cell.
struct bkt_comment {
    int row = 0, column = 0;
    std::string text;
};

// A form control drawn over a range: option button, spinner, scroll bar, drop-down,
// list box or group box.
enum bkt_control_kind { CONTROL_RADIO, CONTROL_SPIN, CONTROL_SCROLL, CONTROL_DROP, CONTROL_LIST, CONTROL_GROUP };
struct bkt_control {
    bkt_control_kind kind = CONTROL_RADIO;
    bkt_range anchor;
    std::string text;        // caption of option buttons and group boxes
    bool has_input = false;  // drop-downs and lists: the cells they offer
    bkt_range input;
    int number = 0;          // ctrlProp%d.xml, book-wide
};

// A shape of a preset geometry drawn over a range, with an optional text.
struct bkt_shape {
    int preset = 0;          // index of the shape table
    bkt_range anchor;
    std::string text;
};

// A sheet of a template package: the XML around its sheet data, kept as it stands, and
// the attributes of its rows. Its cells are in the sheet's rows as CELL_TEMPLATE cells.
struct bkt_template_sheet {
    std::string part;        // the worksheet's entry name
    std::string head;        // everything in front of the sheet data
    std::string tail;        // everything after it
    std::unordered_map<int, std::string> row_attributes;  // 0-based row: attributes but r and spans
    bool copied = false;     // a new sheet copied from a template sheet
    int sheet_id = 0;
    std::string rid;
};

// A template package opened with the TEMPLATE option: its entries in ZIP order and what
// the update needs to know of its workbook, strings and styles.
struct bkt_template {
    std::vector<std::pair<std::string, std::string>> entries;  // name, bytes
    std::string workbook_part;
    std::string workbook_rels;
    std::string sst_part;    // empty when the template has no shared strings
    std::string styles_part;
    int xfs = 0, fonts = 0, fills = 0, borders = 0, style_xfs = 0;  // the template's style counts
    int last_numfmt = 175;   // the highest number-format id used
    int last_sheet_id = 0, last_sheet_number = 0, last_rid = 0;
};

struct bkt_sheet {
    std::string name;
    bkt_row_list<bkt_row> rows;
    int used_rows = 0;
    std::vector<double> widths;            // characters; 8.98 when never given
    std::vector<unsigned char> col_hidden;
    std::vector<int> col_style;            // empty until a column style is set
    std::vector<int> col_breaks;
    bool cols_needed = false;
    int default_height = 1350;
    int zoom = 100;
    bkt_color tab_color;
    int view = 0;                          // 0 normal, 1 page layout, 2 page break preview
    int frozen_row = -1;                   // SHEET.FROZEN_SPLIT cell, 0-based
    int frozen_col = -1;
    bool grid = true;
    bool hidden = false;
    bool hidden_header = false;
    bool protect = false;
    int paper = 4;                         // A0..A5 = 0..5, B1..B5 = 11..15
    bool landscape = false;
    int scale = 100;
    int fit_width = 0;
    int fit_height = 0;
    double margin_left = 0.7, margin_right = 0.7, margin_top = 0.75, margin_bottom = 0.75;
    double margin_header = 0.3, margin_footer = 0.3;
    std::vector<bkt_range> merges;
    std::unordered_map<long long, bkt_cached> cached;  // row * 16384 + column of formula cells
    std::vector<bkt_link> links;
    bkt_hf_section header_footer[HF_COUNT];
    std::string password;                  // the protection's 16-bit hash as four hex digits, or empty
    std::vector<bkt_table> tables;
    std::vector<bkt_validation> validations;
    std::vector<bkt_data_bar> data_bars;
    std::vector<bkt_sparkline> sparklines;
    std::shared_ptr<bkt_template_sheet> tmpl;  // sheets of a template package
    std::vector<bkt_comment> comments;
    std::vector<bkt_control> controls;
    std::vector<bkt_shape> shapes;
    FILE* spill = nullptr;                 // row spill file of BOKS_write_row
    std::string spill_path;
    int spilled_rows = 0;
    int spilled_width = 0;                 // widest spilled row
};

// Drawing object kinds; other values are shapes.
enum {
    BKT_DRAW_PICTURE = 10,
    BKT_DRAW_CHART = 20,
    BKT_DRAW_BACKGROUND = 30,
    BKT_DRAW_SHAPE = 40,
};

// A picture's facts; its bytes lie at `offset` in the book's picture file.
struct bkt_picture {
    int kind = 0;                          // QLN_KIND_BMP ... QLN_KIND_WMF
    int width = 0;                         // pixels
    int height = 0;
    int64_t length = 0;
    double scale_x = 1.0;
    double scale_y = 1.0;
    double rotation = 0;                   // degrees counter-clockwise, 0 = none
    int64_t offset = 0;
};

// One picture, chart, sheet background or shape, in the order they were put.
struct bkt_drawing {
    int kind = BKT_DRAW_PICTURE;
    int sheet = 0;                         // index in `sheets` as put (before SHEET.ORDER)
    int row = 0;                           // anchor cell, 0-based
    int column = 0;
    double offset_x = 0;
    double offset_y = 0;
    std::string link;                      // UTF-8 URL of a picture, empty = none
    bkt_picture picture;
    int object = -1;                       // a chart's index in `charts`, a shape's in its sheet's `shapes`
};

struct XLS_PROPERTY;

// What the caller's calls need beyond the fixed record.
struct bkt_model {
    int charset = 1;                       // the caller's: 1 Shift-JIS, 2 EUC-JP, 3 UTF-8
    std::vector<bkt_sheet> sheets;
    std::vector<bkt_font> fonts;
    std::vector<bkt_fill> fills;
    std::vector<bkt_border> borders;
    std::vector<bkt_numfmt> numfmts;
    std::vector<bkt_xf> xfs;
    std::vector<bkt_sst_entry> sst;
    std::unordered_map<std::string, int> sst_index;  // UNIQUE_SST lookups
    bool sst_rich = false;
    std::vector<std::string> sst_template;  // a template's entries, first in `sst`: their <si> as they stand
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<XLS_PROPERTY> properties;
    std::string mesg_copy;                 // BOKS_error_mesg's result
    MFPTR* store = nullptr;
    std::string temp_folder;               // made for row spilling, removed on close
    std::string write_password;            // BOOK.WRITE_PASSWORD's hash as four hex digits, or empty
    std::shared_ptr<bkt_template> tmpl;    // the package of a book opened with TEMPLATE
    bkt_chart_options chart_options;       // what CHART.* items set for the charts to come
    std::vector<bkt_chart> charts;
    int table_count = 0;                   // tables and data bars numbered book-wide
    int control_count = 0;
    int data_bar_count = 0;
    std::vector<bkt_drawing> drawings;
    // The bytes of every picture, one after the other in the order put, in one memory file
    // (which spills to disk above ON_DISK_THRESHOLD) of a store of their own: the parts'
    // store is dropped when a save starts again on disk.
    MFPTR* pictures = nullptr;
    MFILE* picture_file = nullptr;         // open for appending until the book is saved
    int64_t picture_bytes = 0;
    std::string thumbnail;                 // BOOK.THUMBNAIL path (UTF-8), empty = none
    int thumbnail_kind = 0;
};

// One item being applied by a property row.
struct bkt_item {
    XLS_BOOK* book = nullptr;
    int sheet = 0;
    std::string keyword;                   // the item name as written
    std::string target;                    // text in front of the keyword's first dot
    std::string value;                     // quotes removed, UTF-8
    int ivalue = 0;
    double dvalue = 0;
};

using bkt_check_fn = int (*)(bkt_item& item);
using bkt_apply_fn = int (*)(bkt_item& item);

struct XLS_PROPERTY {
    char keyword[257];
    bkt_check_fn check;
    bkt_apply_fn apply;
};

inline bkt_model& bkt_of(XLS_BOOK* book) { return *book->model; }
inline bkt_sheet& bkt_current_sheet(XLS_BOOK* book) { return book->model->sheets[book->sheet_index]; }
