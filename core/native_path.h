// Paths are kept as the bytes the user gave: they are what the file system holds (file
// names are bytes here, normally UTF-8), so no character is lost on the way to the file.
// Messages show a path through path_for_message() (core/console_text.h).
#pragma once

#include <cstdio>
#include <string>

// The file-system form of a path of a run: the path itself.
std::string native_path(const char* path);

// fopen() of a path of a run.
FILE* native_fopen(const char* path, const char* mode);
