// The window's texts in the user's language: Japanese under a Japanese locale, else the
// English form, as the console programs choose theirs.
#pragma once

#include <QString>

#include <cstddef>

struct english_row;

// A text of the window as written in the sources (UTF-8 Japanese, %1... for its
// arguments), line by line in English when the locale is not Japanese. A line the table
// does not hold stays as it is.
QString ui_text(const char* japanese);

// A run's message (Shift-JIS, as the readers and writers format it) for a box.
QString run_message(const char* sjis);

// The window's table of English forms (UTF-8 on both sides), for its own checks.
const english_row* viewer_english_rows(size_t* count);
