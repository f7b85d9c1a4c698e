// The .xlsx package writer: every part of the book, then the ZIP file.
#pragma once

#include "workbook/book_model.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

struct MFILE;
struct bkt_picture_reader;

struct bkt_package;

// Runs a package build in memory files, again on disk when memory runs out, and removes
// the work folder afterwards.
int bkt_run_build(XLS_BOOK* book, bool on_disk, const std::function<int(bkt_package&)>& build);

// Builds and zips the package: 0, -2, -9, -101/-103/-105, -4 or another negative code.
// `on_disk` 0 builds the parts in memory files and repeats on disk when memory runs out.
int bkt_create_excel2007(int on_disk, int charset, XLS_BOOK* book, const char* path);

// Where the book's style records go among those of a template's style sheet.
struct bkt_style_offsets {
    int fonts = 0, fills = 0, borders = 0;
    int style_xfs = 2;          // cell style formats a cell format may name as its parent
    int first_numfmt = 176;     // the first number-format id to give
};

// The number formats, fonts, fills, borders and cell formats of the book as XML
// elements, in that order (without their enclosing sections).
void bkt_style_elements(bkt_model& model, const bkt_style_offsets& at, std::string out[5]);

// Where the drawing objects go, worked out once per build.
struct bkt_drawing_plan {
    std::vector<int> sheet_drawing;    // per written sheet: its drawing part number, 0 = none
    std::vector<int> background;       // per written sheet: its background object, -1 = none
    std::vector<int> written_sheet;    // per object: the index of its sheet as written
    std::vector<int> shape_id;         // per object: its shape id, also its relationship id
                                       // in the drawing part; 0 = not in a drawing part
    std::vector<int> media;            // per object: its media part number, 0 = none
    int drawing_parts = 0;
    std::vector<int> sheet_comments;   // per written sheet: its comments part number, 0 = none
    std::vector<int> sheet_vml;        // per written sheet: its VML drawing number, 0 = none
};

// Relationship ids of one worksheet, 0 where it has none of that kind.
struct bkt_sheet_rels {
    int printer = 0;
    int background = 0;
    int drawing = 0;
    int comments = 0;
    int vml = 0;
    int controls = 0;                  // the first form control's
};

// The state of one build.
struct bkt_package {
    XLS_BOOK* book = nullptr;
    bool on_disk = false;
    std::string folder;                // on-disk work folder
    std::vector<std::string> parts;    // ZIP order
    std::string stamp;                 // UTC "%04d-%02d-%02dT%sZ"
    std::vector<int> sst_map;          // entry index to written index
    std::string sst_part = "xl/sharedStrings.xml";
    int xf_offset = 0;                 // the book's cell formats follow a template's
    bool reversed = false;             // sheets are written in reverse order (SHEET.ORDER DESC)
    bkt_drawing_plan drawings;
    // Media parts are zipped straight from the book's picture file, never copied into parts:
    // their names and drawing objects, and the reader that goes through the file once.
    std::unordered_map<std::string, size_t> media;
    std::shared_ptr<bkt_picture_reader> pictures;
    // Worksheets are written at ZIP time straight into their entries (name to sheet index),
    // so that a large sheet is held neither in memory nor in a work file; while one is
    // written, `stream` takes its text (false: the archive refused it).
    std::unordered_map<std::string, int> streamed_sheets;
    std::function<bool(std::string_view)> stream;
};

// One part being written; text is gathered and handed to the store in blocks.
struct bkt_part {
    bkt_package* package = nullptr;
    std::string name;
    MFILE* mf = nullptr;
    FILE* fp = nullptr;
    bool streamed = false;             // text goes to the package's stream
    std::string pending;
    int status = 0;                    // first failure
};

int bkt_part_open(bkt_package& package, const std::string& name, bkt_part& part);
void bkt_part_write(bkt_part& part, std::string_view text);
int bkt_part_close(bkt_part& part);
// Writes a whole part and lists it.
int bkt_write_part(bkt_package& package, const std::string& name, std::string_view text);

// XML escaping: mode 1 for attributes and general text, mode 2 keeps line breaks.
std::string bkt_xml_escape(std::string_view text, int mode);
void bkt_xml_escape_append(std::string& out, std::string_view text, int mode);

extern const char* const BKT_XML_DECLARATION;

// The part writers.
int bkt_write_fixed_parts(bkt_package& package);
int bkt_xml_sst(bkt_package& package);
int bkt_xml_styles(bkt_package& package);
int bkt_xml_worksheet(bkt_package& package, int sheet);
int bkt_write_printer_settings(bkt_package& package, int sheet);
int bkt_write_sheet_rels(bkt_package& package, int sheet);

// Drawings and pictures.
void bkt_plan_drawings(bkt_package& package);
bkt_sheet_rels bkt_plan_sheet_rels(const bkt_package& package, int sheet);
std::string bkt_image_content_types(const bkt_package& package);
std::string bkt_drawing_content_types(const bkt_package& package);
// The background and drawing relationships of a worksheet.
std::string bkt_sheet_drawing_relationships(const bkt_package& package, int sheet);
// Writes the drawing parts, then lists media, drawings and their relationships in that order.
int bkt_write_drawings_and_media(bkt_package& package);
// Hands a media part's bytes to `sink` (false: it failed): 0, -102 or 153.
int bkt_zip_media(bkt_package& package, size_t object, const std::function<bool(std::string_view)>& sink);
// Charts, comments with the VML drawings, and form controls: their parts, listed.
int bkt_write_charts(bkt_package& package);
int bkt_write_legacy_drawings(bkt_package& package);
int bkt_write_controls(bkt_package& package);
// Their content types, and the comments, VML and control relationships of a worksheet.
std::string bkt_object_content_types(const bkt_package& package);
std::string bkt_sheet_legacy_relationships(const bkt_package& package, int sheet);
// The form controls of a worksheet, placed by the worksheet's tail.
std::string bkt_controls_element(const bkt_package& package, int sheet);
// docProps/thumbnail.* from the BOOK.THUMBNAIL file, and its name ("" without one).
int bkt_write_thumbnail(bkt_package& package);
std::string bkt_thumbnail_part(const bkt_package& package);
const char* bkt_theme_text();
// "<headerFooter>...</headerFooter>" of a sheet, or nothing.
std::string bkt_header_footer_section(const bkt_model& model, const bkt_sheet& sheet);
int bkt_zip_package(bkt_package& package, const char* path);
