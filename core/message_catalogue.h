// English forms of the programs' console texts (messages, listings, help lines), used
// under every locale that is not Japanese. The texts themselves stay Shift-JIS where they
// are written; the catalogue maps each Japanese format to its English form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every line of a Shift-JIS console text in English: each line is looked up in the
// catalogue; a line without an entry is left as it is.
std::string english_text(std::string_view sjis);

// English of one line (no line feed) when the catalogue has an entry for it: as a whole
// line, or, with `fragment`, also as a piece that other texts put into theirs.
bool english_line(std::string_view sjis_line, bool fragment, std::string* english);

// The catalogue's rows, for its own checks: Japanese form (Shift-JIS) and English form.
struct english_row {
    const char* japanese;
    const char* english;
    bool fragment;  // only ever a piece of another text (the argument of a %m)
};
const english_row* english_rows(size_t* count);

// The same lookup in a table of rows of its own (the viewer keeps its window texts in
// one, in UTF-8: the match goes byte by byte, so either encoding serves); %m pieces are
// looked up in that table too.
bool english_line_in(const english_row* rows, size_t count, std::string_view line, bool fragment,
                     std::string* english);
