// Helpers shared by the memory-file calls; not for other folders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "memfile/memfile.h"

// Last error.
void mfile_clear_error();
int mfile_fail(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void mfile_set_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Handle checks. mfile_check_store names the calling function in its message.
bool mfile_usable(const MFILE* fp);
int mfile_check_store(const MFPTR* store, const char* call);

// The default store's files.
std::vector<std::unique_ptr<MFILE>>& mfile_default_files();

// The file named `name` among the files in use of a store (nullptr: the default store).
MFILE* mfile_find(MFPTR* store, const char* name);

// Moves bytes at a position of the file, the part from `capacity` on through the spill file.
int mfile_put_bytes(MFILE* fp, int64_t at, const unsigned char* source, int64_t length);
int mfile_get_bytes(MFILE* fp, int64_t at, unsigned char* destination, int64_t length);
