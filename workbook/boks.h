// The workbook library's flat API: a caller allocates one XLS_BOOK, opens it, puts
// values and property strings, and closes it with SAVE to write an .xlsx package.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define XLS_BOOK_SIZE 31848
#define BOKS_VERSION "4.0.0.0"
#define XLS_KEY_LEN 80
#define XLS_KEY_VALUE_LEN 6000
#define XLS_CELL_LEN 65534
#define XLS_SHEET_LEN 93
#define XLS_PATH_LEN 256
#define XLS_PROP_LEN 150
#define XLS_ERROR_LEN 6000
#define XLS_FLAG_ON 0
#define XLS_FLAG_OFF 255

struct bkt_model;

// The last failure of the book: its Shift-JIS message and the code of the last call.
typedef struct XLS_LOG {
    char error_info[XLS_ERROR_LEN + 1];
    int error_code;
} XLS_LOG;

typedef struct XLS_BOOK {
    char sign[16];                  // "XLS_BOOKmarkS"
    int mode;                       // 0 while being built, 1 once initialised
    void* work;                     // work record: caller's character set and streams
    char path[XLS_PATH_LEN + 1];    // output book
    unsigned char create_mode;      // flags: 0 on, 255 off
    unsigned char auto_width;
    unsigned char recalc;
    unsigned char sheet_order;
    unsigned char backup;
    unsigned char final_mark;
    unsigned char debug;
    unsigned char unique_sst;
    unsigned char template_mode;
    int on_disk_threshold;          // -1 = parts never spill
    int row_spill_start;            // 0 = off; rows after it may go to the spill file
    char temp_path[XLS_PATH_LEN + 1];
    char company[XLS_PROP_LEN + 1];  // document properties, UTF-8
    char creator[XLS_PROP_LEN + 1];
    char manager[XLS_PROP_LEN + 1];
    char title[XLS_PROP_LEN + 1];
    char subject[XLS_PROP_LEN + 1];
    char keywords[XLS_PROP_LEN + 1];
    char description[XLS_PROP_LEN + 1];
    XLS_LOG log;
    int sheet_index;                // current sheet, 0-based
    int row;                        // last cell written, 0-based
    int column;
    struct bkt_model* model;        // sheets, styles, strings, variables, property table, store
    char reserved[24169];           // room kept for the record's fixed size
    char term[16];                  // "XLS_BOOKmarkE"
    char tail[7];
} XLS_BOOK;

// One run format of a rich-text value.
typedef struct XLS_SST_RUN {
    char font_name[81];             // empty: the book's default font
    double size;                    // 0: default size
    int color;                      // colour code, -1 = rgb below, 0 = none
    unsigned char rgb[3];
    unsigned char style;            // 0x01 italic, 0x02 bold, 0x04 underline
    unsigned char decoration;       // 0x10 strike, 0x40 superscript, 0x80 subscript
} XLS_SST_RUN;

#define XLS_SST_RUNS 32
// Rich text: the value's pieces between pairs of delimiters take the run formats in order.
typedef struct XLS_SST_STYLE {
    char mark[16];                  // "XLS_SST_STYLE"
    char delimiter[8];
    int run_count;
    XLS_SST_RUN runs[XLS_SST_RUNS];
} XLS_SST_STYLE;

typedef struct XLS_TEXT {
    char* text;
    int length;
} XLS_TEXT;

// Extra settings of BOKS_put_image_memory2.
typedef struct XLS_IMAGE_EXTRA {
    double rotation;                // degrees counter-clockwise, 0 = none
} XLS_IMAGE_EXTRA;

// Text arguments and values are taken in the caller's character set, chosen at open with
// CHARSET: SJIS (Shift-JIS, code page 932, the default), EUC or UTF8. The book itself is
// Unicode: callers holding text that code page 932 lacks (Korean, Chinese, accented
// letters) open the book with CHARSET=UTF8 and hand every text over as UTF-8; nothing then
// passes through Shift-JIS. BOKS_error_mesg and BOKS_sheet_name answer in the same set.
int BOKS_open_book(XLS_BOOK* book, const char* option);
int BOKS_close_book(XLS_BOOK* book, const char* option);
int BOKS_free_book(XLS_BOOK* book);
int BOKS_swap_book(XLS_BOOK* book, const char* option);
int BOKS_set_property(XLS_BOOK* book, const char* option);
int BOKS_open_datasource(XLS_BOOK* book, const char* option);
int BOKS_close_datasource(XLS_BOOK* book, const char* option);
int BOKS_paste_datasource(XLS_BOOK* book, const char* option);

int BOKS_open_sheet(XLS_BOOK* book, const char* option);
int BOKS_open_sheet2(XLS_BOOK* book, int index);

int BOKS_put_cell(XLS_BOOK* book, const char* cell, const char* value, XLS_SST_STYLE* rich);
int BOKS_put_values(XLS_BOOK* book, const char* properties);
// Puts `length` bytes of a value (up to its NUL when `length` is negative) into a cell as it
// stands, outside the property language: no variables, no quotes removed, no formulas, no
// apostrophe or backslash escapes. With BOKS_LITERAL_TYPED numbers and dates are recognised as
// BOKS_put_cell recognises them; with BOKS_LITERAL_TEXT the value stays text whatever it
// looks like. Line feeds in a text turn on wrapping. Text that is not valid in the caller's
// character set is refused with -3 (so that a UTF-8 book never holds broken text); a value of
// more than XLS_CELL_LEN bytes with -909; an empty value clears the cell.
#define BOKS_LITERAL_TYPED 0
#define BOKS_LITERAL_TEXT 1
int BOKS_put_literal(XLS_BOOK* book, const char* cell, const char* value, int length, int mode);
int BOKS_put_variable(XLS_BOOK* book, const char* name, const char* value);
int BOKS_read_file(XLS_BOOK* book, const char* option);
int BOKS_write_row(XLS_BOOK* book, int row);

int BOKS_external_hyperlink(XLS_BOOK* book, const char* cell, const char* url);
int BOKS_sheet_hyperlink(XLS_BOOK* book, const char* cell, const char* sheet, const char* target);
int BOKS_book_hyperlink(XLS_BOOK* book, const char* cell, const char* file, const char* sheet, const char* target);
// Pictures. `kind` is a file-kind code (201 BMP, 202 JPEG, 203 PNG, 204 GIF, 205 TIFF, 206 EMF,
// 207 WMF); the bytes' own kind wins over it. Width and height are pixels, offsets points.
int BOKS_put_image_memory(XLS_BOOK* book, const char* cell, int kind, const void* bytes, int length, int width,
                          int height, double scale, double offset_x, double offset_y, const char* link);
int BOKS_put_image_memory2(XLS_BOOK* book, const char* cell, int kind, const void* bytes, int length, int width,
                           int height, double scale_x, double scale_y, double offset_x, double offset_y,
                           const XLS_IMAGE_EXTRA* extra, const char* link);
int BOKS_load_image(XLS_BOOK* book, const char* cell, const char* path, double ratio);
int BOKS_get_image_info(XLS_BOOK* book, const char* path, int* kind, int* width, int* height);

int BOKS_cell_name(int row, int column, char* out);
int BOKS_cell_range(int row1, int column1, int row2, int column2, char* out);
int BOKS_column_name(int column, char* out);
int BOKS_is_cell(XLS_BOOK* book, const char* text, int* row, int* column);
int BOKS_is_range(XLS_BOOK* book, const char* text, int* row1, int* column1, int* row2, int* column2);
int BOKS_is_property(XLS_BOOK* book, const char* text, int* code);

int BOKS_row_num(XLS_BOOK* book);
int BOKS_column_num(XLS_BOOK* book, int row);
int BOKS_sheet_num(XLS_BOOK* book);
int BOKS_sheet_name(XLS_BOOK* book, int index, char* out);

int BOKS_error_code(XLS_BOOK* book);
const char* BOKS_error_mesg(XLS_BOOK* book);
int BOKS_version(XLS_BOOK* book, char* out);
int BOKS_help(void);
int BOKS_debug(XLS_BOOK* book, const char* message);
int BOKS_free_text(XLS_TEXT* texts, int count);

#ifdef __cplusplus
}
#endif
