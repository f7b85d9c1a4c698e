// Splitting a path into its directory and its last part.
#pragma once

#include <string>

// Finds the last "/" or "\" that is a character of its own (not the second byte of a
// multibyte character, as in Shift-JIS "表" 0x95 0x5C). When there is one, the part
// before it goes to directory, path keeps the part after it, and 1 is returned; else
// both stay unchanged and 0 is returned.
int qln_split_path(int code, std::string& path, std::string& directory);
