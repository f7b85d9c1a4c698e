// Paths arrive and are kept in Shift-JIS like every other text of a run; file names on this
// platform are UTF-8, so every open converts the path first.
#pragma once

#include <cstdio>
#include <string>

// The file-system form (UTF-8) of a Shift-JIS path.
std::string native_path(const char* sjis_path);

// fopen() of a Shift-JIS path.
FILE* native_fopen(const char* sjis_path, const char* mode);
