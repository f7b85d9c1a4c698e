// Trimming blanks around a text.
#pragma once

#include <string>

// Removes all leading and trailing spaces, tabs and line feeds (a text of only such
// bytes becomes empty). None of them can be the second byte of a multibyte character.
void qln_trim(std::string& text);
