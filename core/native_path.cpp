/*
 * Hands path bytes on unconverted; native_path needs a non-null path.
 */
#include "core/native_path.h"

std::string native_path(const char* path) { return path; }

FILE* native_fopen(const char* path, const char* mode) { return std::fopen(path, mode); }
