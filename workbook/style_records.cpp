/*
 * Translates formatting words, English or Japanese, into numeric codes and bits, and translates
 * the codes back into the names and XML fragments that go into a stylesheet. Word lookups run over
 * constant tables and hand back a code or fill in part of a caller's record. A finished record
 * then goes to an intern function, which returns its index in the book model, and cell formats
 * refer to fonts, fills and borders by such indexes. The first indexes belong to the default
 * styles, so bkt_default_styles has to fill the model before other records are interned.
 */
#include "workbook/style_records.h"

#include "workbook/book_text.h"

#include <cstdio>
#include <cstring>

namespace {

// One named colour: the code kept in a record, the English word, two Japanese spellings and the
// RGB bytes. Later code tests the code as well as the bytes, so both have to be filled in.
struct color_row {
    int code;
    const char* english;
    const char* japanese1;
    const char* japanese2;
    unsigned char rgb[3];
};

const color_row colors[] = {
    {0, "BLACK", "黒", "黒色", {0x00, 0x00, 0x00}},
    {1, "GRAY", "灰", "灰色", {0x80, 0x80, 0x80}},
    {2, "SILVER", "銀", "銀色", {0xC0, 0xC0, 0xC0}},
    {3, "WHITE", "白", "白色", {0xFF, 0xFF, 0xFF}},
    {11, "RED", "赤", "赤色", {0xFF, 0x00, 0x00}},
    {12, "YELLOW", "黄", "黄色", {0xFF, 0xFF, 0x00}},
    {13, "LIME", "黄緑", "黄緑色", {0x00, 0xFF, 0x00}},
    {14, "AQUA", "水", "水色", {0x00, 0xFF, 0xFF}},
    {15, "BLUE", "青", "青色", {0x00, 0x00, 0xFF}},
    {16, "FUCHSIA", "赤紫", "赤紫色", {0xFF, 0x00, 0xFF}},
    {21, "MAROON", "赤茶", "赤茶色", {0x80, 0x00, 0x00}},
    {22, "OLIVE", "オリーブ", "オリーブ色", {0x80, 0x80, 0x00}},
    {23, "GREEN", "緑", "緑色", {0x00, 0x80, 0x00}},
    {24, "TEAL", "青緑", "青緑色", {0x00, 0x80, 0x80}},
    {25, "NAVY", "紺", "紺色", {0x00, 0x00, 0x80}},
    {26, "PURPLE", "紫", "紫色", {0x80, 0x00, 0x80}},
    {31, "LIGHT_RED", "薄紅", "薄紅色", {0xFF, 0xCC, 0xCC}},
    {32, "LIGHT_YELLOW", "肌", "肌色", {0xFF, 0xFF, 0xCC}},
    {33, "LIGHT_GREEN", "若葉", "若葉色", {0xCC, 0xFF, 0xCC}},
    {34, "LIGHT_CYAN", "淡水", "淡水色", {0xCC, 0xFF, 0xFF}},
    {35, "LIGHT_BLUE", "藤", "藤色", {0xCC, 0xCC, 0xFF}},
    {36, "LIGHT_MAGENTA", "桜", "桜色", {0xFF, 0xCC, 0xFF}},
    {101, "CYAN", "シアン", "シアン", {0x00, 0x00, 0x00}},
    {102, "MAGENTA", "マゼンタ", "マゼンタ", {0x00, 0x00, 0x00}},
};

// Accepts both letter cases. The result -1 lies outside 0 to 15, so a caller can tell a bad
// character from the digit 0.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One accepted spelling and its code. Several rows may share a code, which is how synonyms work.
// Codes must not be negative, because find_word returns -1 for an unknown word.
struct word_code {
    const char* word;
    int code;
};

// Looks a word up in a table: English words without regard to case, others exactly.
int find_word(const word_code* table, size_t count, std::string_view text)
{
    for (size_t i = 0; i < count; ++i) {
        if (bkt_same_word(table[i].word, text)) {
            return table[i].code;
        }
    }
    return -1;
}

// The codes are bit sums: 1 is italic, 2 is bold and 4 is underline. BOLD_ITALIC_UNDERLINE is
// therefore 1 + 2 + 4 = 7. bkt_font_flags tests the same bits, so a new style has to keep to them.
const word_code font_styles[] = {
    {"REGULAR", 0}, {"標準", 0}, {"UNDERLINE", 4}, {"regular_underline", 4}, {"下線", 4},
    {"標準下線", 4}, {"ITALIC", 1}, {"斜体", 1}, {"ITALIC_UNDERLINE", 5}, {"斜体下線", 5},
    {"BOLD", 2}, {"強調", 2}, {"BOLD_UNDERLINE", 6}, {"強調下線", 6}, {"BOLD_ITALIC", 3},
    {"強調斜体", 3}, {"BOLD_ITALIC_UNDERLINE", 7}, {"強調斜体下線", 7},
};

// Row order matters here: bkt_line_style_name returns the first word with a given code, so the
// name meant for the stylesheet must stand before its Japanese synonyms.
const word_code line_styles[] = {
    {"none", 0}, {"thin", 1}, {"実線", 1}, {"hair", 2}, {"細線", 2}, {"thick", 3}, {"太線", 3},
    {"dotted", 4}, {"点線", 4}, {"medium", 5}, {"中太線", 5}, {"double", 6}, {"２重線", 6},
    {"二重線", 6}, {"dashed", 11}, {"破線", 11}, {"dashDot", 12}, {"一点鎖線", 12},
    {"dashDotDot", 13}, {"二点鎖線", 13}, {"mediumDashed", 21}, {"中破線", 21},
    {"mediumDashDot", 22}, {"中鎖線", 22}, {"mediumDashDotDot", 23}, {"中二点鎖線", 23},
    {"slantDashDot", 31}, {"斜二点鎖線", 31},
};

// Each code is also a position in pattern_names, so the two tables have to change together. For
// example, darkGrid has code 11 and is entry 11 there, counting from 0.
const word_code patterns[] = {
    {"solid", 1}, {"塗りつぶし", 1}, {"darkGray", 2}, {"75%灰色", 2}, {"mediumGray", 3},
    {"50%灰色", 3}, {"lightGray", 4}, {"25%灰色", 4}, {"gray125", 5}, {"12.5%灰色", 5},
    {"gray0625", 6}, {"6.25%灰色", 6}, {"darkHorizontal", 7}, {"横縞", 7}, {"darkVertical", 8},
    {"縦縞", 8}, {"darkDown", 9}, {"右下がり斜線縞", 9}, {"darkUp", 10}, {"左下がり斜線縞", 10},
    {"darkGrid", 11}, {"左下がり斜線格子", 11}, {"darkTrellis", 12}, {"極太線左下がり斜線格子", 12},
    {"lightHorizontal", 13}, {"実線横縞", 13}, {"lightVertical", 14}, {"実線縦縞", 14},
    {"lightDown", 15}, {"実線右下がり斜線縞", 15}, {"lightUp", 16}, {"実線左下がり斜線縞", 16},
    {"lightGrid", 17}, {"実線横格子", 17}, {"lightTrellis", 18}, {"実線左下がり斜線格子", 18},
};

// Indexed directly by pattern code, with entry 0 for no pattern. The upper bound 18 in
// bkt_pattern_name is the last index of this array.
const char* const pattern_names[] = {
    "none", "solid", "darkGray", "mediumGray", "lightGray", "gray125", "gray0625",
    "darkHorizontal", "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
    "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid", "lightTrellis",
};

const word_code gradients[] = {
    {"HORIZONTAL", 1}, {"横", 1}, {"VERTICAL", 2}, {"縦", 2}, {"DIAG_R_TOP", 3},
    {"右上対角線", 3}, {"DIAG_R_BOTTOM", 4}, {"右下対角線", 4}, {"CORNER", 5}, {"角から", 5},
    {"CENTER", 6}, {"中央から", 6},
};

// The tens digit is the vertical place (1 top, 2 centre, 3 bottom) and the units digit the
// horizontal one (1 left, 2 centre, 3 right). TOP_RIGHT is 13. A units digit of 0 sets only the
// vertical place, so CENTER is 20 while CENTER_CENTER is 22.
const word_code aligns[] = {
    {"TOP_LEFT", 11}, {"左上", 11}, {"TOP_CENTER", 12}, {"中上", 12}, {"TOP_RIGHT", 13},
    {"右上", 13}, {"CENTER_LEFT", 21}, {"LEFT", 21}, {"左中", 21}, {"左", 21},
    {"CENTER_CENTER", 22}, {"中中", 22}, {"中心", 22}, {"CENTER_RIGHT", 23}, {"RIGHT", 23},
    {"右中", 23}, {"右", 23}, {"BOTTOM_LEFT", 31}, {"左下", 31}, {"BOTTOM_CENTER", 32},
    {"中下", 32}, {"BOTTOM_RIGHT", 33}, {"右下", 33}, {"TOP", 10}, {"上", 10}, {"CENTER", 20},
    {"中", 20}, {"BOTTOM", 30}, {"下", 30},
};

const word_code font_names[] = {
    {"ゴシック", 10}, {"明朝", 20}, {"ポップ", 31}, {"教科書", 32}, {"行書", 33},
    {"フォント1", 100}, {"フォント2", 101}, {"フォント3", 102},
};

// The array length is deduced from the type, so passing a plain pointer fails to compile instead
// of giving a wrong count.
template <typename T, size_t N>
constexpr size_t count_of(const T (&)[N]) { return N; }

bool contains(std::string_view name, const char* part) { return name.find(part) != std::string_view::npos; }

// Shared by the four intern functions. The linear search makes equal records share one index, and
// new ones go only to the end, so indexes handed out earlier stay valid.
template <typename Record>
int intern(XLS_BOOK* book, std::vector<Record>& records, const Record& record, size_t limit, const char* kind)
{
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == record) {
            return static_cast<int>(i);
        }
    }
    // Checked only after the search, so a full table still yields the index of a record it already
    // holds.
    if (records.size() >= limit) {
        return bkt_fail(book, -9, 3008, {kind, std::to_string(limit)});
    }
    records.push_back(record);
    return static_cast<int>(records.size() - 1);
}

}  // namespace

int bkt_parse_color(std::string_view text, bkt_color& color)
{
    // Colour words are tried before hex digits. The English word goes through bkt_same_word, while
    // the Japanese spellings must match byte for byte.
    for (const color_row& row : colors) {
        if (bkt_same_word(row.english, text) || text == row.japanese1 || text == row.japanese2) {
            color.code = row.code;
            std::memcpy(color.rgb, row.rgb, 3);
            return 0;
        }
    }
    if (bkt_same_word("NONE", text) || text == "なし") {
        color = bkt_color{};
        return 0;
    }
    // The leading # is optional, but only in front of exactly six digits: "#80FF00" and "80FF00"
    // give the same colour, and the short form "#8F0" is refused.
    std::string_view hex = text.size() == 7 && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6) {
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        int hi = hex_digit(hex[2 * i]);
        int lo = hex_digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return -1;
        }
        // Two digits make one byte: "80" gives 8 * 16 + 0 = 128.
        color.rgb[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    // Code -1 marks a colour given by its digits, so the RGB bytes alone describe it. This holds
    // even when the digits equal a named colour.
    color.code = -1;
    return 0;
}

std::string bkt_color_argb(const bkt_color& color)
{
    // The text takes eight characters and a terminator, so 16 bytes are enough. The leading FF is
    // the alpha byte, fully opaque.
    char text[16];
    std::snprintf(text, sizeof text, "FF%02X%02X%02X", color.rgb[0], color.rgb[1], color.rgb[2]);
    return text;
}

int bkt_parse_font_name(std::string_view text, bkt_font& font)
{
    int code = find_word(font_names, count_of(font_names), text);
    if (code >= 0) {
        font.code = code;
        // For a known word the code alone selects the written name, so a name left from an earlier
        // call is dropped.
        font.name.clear();
        return 0;
    }
    // The limit counts bytes, not characters, so a Japanese name reaches it with fewer characters
    // than a Latin one.
    if (text.empty() || text.size() > 80) {
        return -1;
    }
    font.code = -1;
    font.name = std::string(text);
    return 0;
}

int bkt_parse_font_style(std::string_view text, unsigned char& style)
{
    int code = find_word(font_styles, count_of(font_styles), text);
    if (code < 0) {
        return -1;
    }
    // Replaces the whole style byte, so the last style word wins. Decorations, by contrast, add
    // up.
    style = static_cast<unsigned char>(code);
    return 0;
}

// Each word sets its own bit and leaves the others, so repeated calls combine: strike-through and
// then superscript gives 0x10 + 0x40 = 0x50. An unknown word leaves the byte unchanged.
int bkt_parse_font_decoration(std::string_view text, unsigned char& decoration)
{
    if (text == "取り消し線") {
        decoration |= 0x10;
    } else if (text == "上付き") {
        decoration |= 0x40;
    } else if (text == "下付き") {
        decoration |= 0x80;
    } else {
        return -1;
    }
    return 0;
}

std::string bkt_font_written_name(const bkt_font& font)
{
    switch (font.code) {
    case -1: return font.name;
    case 11: return "ＭＳゴシック";
    case 20: return "ＭＳ Ｐ明朝";
    case 21: return "ＭＳ明朝";
    case 31: return "HGP創英角ﾎﾟｯﾌﾟ体";
    case 32: return "HGP教科書体";
    case 33: return "HGP行書体";
    case 100: return "フォント1";
    case 101: return "フォント2";
    case 102: return "フォント3";
    // Also serves code 10, which the plain Gothic word in font_names selects and which has no case
    // of its own.
    default: return "ＭＳ Ｐゴシック";
    }
}

int bkt_font_family(std::string_view name)
{
    static const char* const roman[] = {"教科書体", "HG明朝", "HGP明朝", "HGS明朝", "游明朝",
                                        "創英プレゼンス", "創英ﾌﾟﾚｾﾞﾝｽ", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};
    // Matches a part of the name, so variants of a typeface share a family. The groups are tried
    // in order and the first hit decides; a name found in none of them gets 3.
    for (const char* part : roman) {
        if (contains(name, part)) {
            return 1;
        }
    }
    if (contains(name, "Arial")) {
        return 2;
    }
    if (contains(name, "行書体") || contains(name, "楷書体")) {
        return 4;
    }
    return 3;
}

int bkt_parse_line_style(std::string_view text)
{
    return find_word(line_styles, count_of(line_styles), text);
}

const char* bkt_line_style_name(int code)
{
    // Takes the first row with the code, which is the stylesheet's own word: code 1 gives "thin",
    // not its Japanese synonym. A code without a row also gives "thin".
    for (const word_code& row : line_styles) {
        if (row.code == code) {
            return row.word;
        }
    }
    return "thin";
}

int bkt_parse_pattern(std::string_view text)
{
    int code = find_word(patterns, count_of(patterns), text);
    // An unknown word becomes 0, no pattern, so a caller cannot detect it from the result, unlike
    // with the other lookups.
    return code < 0 ? 0 : code;
}

const char* bkt_pattern_name(int code)
{
    // The range check keeps a bad code from reading outside the array.
    return code >= 0 && code <= 18 ? pattern_names[code] : "none";
}

int bkt_parse_gradient(std::string_view text)
{
    return find_word(gradients, count_of(gradients), text);
}

int bkt_parse_align(std::string_view text)
{
    return find_word(aligns, count_of(aligns), text);
}

const char* bkt_align_horizontal(int code)
{
    // Only the units digit counts: 23 gives "right". Codes such as 20 give an empty string, and no
    // horizontal attribute is then written.
    switch (code % 10) {
    case 1: return "left";
    case 2: return "center";
    case 3: return "right";
    default: return "";
    }
}

const char* bkt_align_vertical(int code)
{
    // Only the tens digit counts: 23 gives "center". Bottom, 30 to 33, gives an empty string
    // because the file format already aligns to the bottom when the attribute is absent.
    switch (code / 10) {
    case 1: return "top";
    case 2: return "center";
    default: return "";
    }
}

int bkt_intern_font(XLS_BOOK* book, const bkt_font& font)
{
    return intern(book, book->model->fonts, font, BKT_MAX_FONTS, "Font Style");
}

int bkt_intern_fill(XLS_BOOK* book, const bkt_fill& fill)
{
    return intern(book, book->model->fills, fill, BKT_MAX_FILLS, "Fill Style");
}

int bkt_intern_border(XLS_BOOK* book, const bkt_border& border)
{
    return intern(book, book->model->borders, border, BKT_MAX_BORDERS, "Border Style");
}

int bkt_intern_xf(XLS_BOOK* book, const bkt_xf& xf)
{
    return intern(book, book->model->xfs, xf, BKT_MAX_XFS, "STYLE");
}

// Replaces the model's tables instead of adding to them. Positions are part of the contract: cell
// formats and bkt_xml_styles refer to these fonts and fills by number.
void bkt_default_styles(bkt_model& model)
{
    bkt_font regular;
    bkt_font small = regular;
    small.size = 9.0;
    bkt_font link = regular;
    link.style = 0x22;
    model.fonts = {regular, small, link};
    // Spreadsheet programs reserve the first two fills, and the second is gray125, pattern code 5.
    // The book's own fills therefore start at index 2.
    bkt_fill gray;
    gray.pattern = 5;
    model.fills = {bkt_fill{}, gray};
    model.borders = {bkt_border{}};
    model.numfmts = {bkt_numfmt{302, 0, "yyyy/m/d;@", 0}};
    auto preset = [](int builtin, int align, int font, int parent) {
        bkt_xf xf;
        xf.builtin = builtin;
        xf.align = align;
        xf.font = font;
        xf.parent = parent;
        return xf;
    };
    // The last two records use font 2 and parent 1, the hyperlink font and the hyperlink cell
    // style. The others use font 0 and parent 0.
    model.xfs = {preset(0, 20, 0, 0),  preset(14, 23, 0, 0), preset(22, 23, 0, 0),
                 preset(20, 23, 0, 0), preset(46, 23, 0, 0), preset(5, 23, 0, 0),
                 preset(9, 23, 0, 0),  preset(0, 21, 2, 1),  preset(14, 21, 2, 1)};
}

std::string bkt_font_flags(unsigned char style, unsigned char decoration)
{
    std::string flags;
    if (decoration & 0x10) flags += "<strike/>";
    if (decoration & 0x40) flags += "<vertAlign val=\"superscript\"/>";
    if (decoration & 0x80) flags += "<vertAlign val=\"subscript\"/>";
    if (style & 0x02) flags += "<b/>";
    if (style & 0x01) flags += "<i/>";
    // The mask 0x24 joins the plain underline bit 0x04 with the hyperlink bit 0x20, so either one,
    // or both, gives a single underline element.
    if (style & 0x24) flags += "<u/>";
    return flags;
}
