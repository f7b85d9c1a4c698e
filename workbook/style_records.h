// Interned style records: colours, fonts, fills, borders and cell formats, and the
// words of the formatting keywords that select them.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <string_view>

// The default fonts, fills, borders, number format and cell formats of a new book.
void bkt_default_styles(bkt_model& model);

// Colour words: 0 with the colour, -1 when the text names no colour.
int bkt_parse_color(std::string_view text, bkt_color& color);

// "FF" and the six upper-case hex digits of a colour.
std::string bkt_color_argb(const bkt_color& color);

// Font words: name (code and written name), style, decoration. 0, or -1.
int bkt_parse_font_name(std::string_view text, bkt_font& font);
int bkt_parse_font_style(std::string_view text, unsigned char& style);
int bkt_parse_font_decoration(std::string_view text, unsigned char& decoration);
// Name written for a font record, and its family.
std::string bkt_font_written_name(const bkt_font& font);
int bkt_font_family(std::string_view name);

// Border line styles: the code (0..31) or -1; the name written for a code.
int bkt_parse_line_style(std::string_view text);
const char* bkt_line_style_name(int code);

// Fill patterns and gradient kinds.
int bkt_parse_pattern(std::string_view text);
const char* bkt_pattern_name(int code);
int bkt_parse_gradient(std::string_view text);

// Alignment codes (11..33, 10, 20, 30) or -1; what a code writes.
int bkt_parse_align(std::string_view text);
const char* bkt_align_horizontal(int code);
const char* bkt_align_vertical(int code);

// Finds an equal record or appends one. The index, or -9 with BOKS-03008 at the limit.
int bkt_intern_font(XLS_BOOK* book, const bkt_font& font);
int bkt_intern_fill(XLS_BOOK* book, const bkt_fill& fill);
int bkt_intern_border(XLS_BOOK* book, const bkt_border& border);
int bkt_intern_xf(XLS_BOOK* book, const bkt_xf& xf);

// The font elements of a style and decoration byte, in the order readers expect:
// strike, superscript, subscript, bold, italic, underline (also for the hyperlink look).
std::string bkt_font_flags(unsigned char style, unsigned char decoration);
