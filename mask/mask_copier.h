// The masked dump's copier: every byte of the input is written once, in order, to a
// temporary file beside the output; the bytes of masked values are changed in a window
// held in memory just before they are written. The output takes its name only when the
// whole input has been written and its size matches, so a failed run leaves no
// half-masked dump under the output's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mask_copier {
    int in_fd = -1;
    int out_fd = -1;
    std::string in_name;    // the paths as messages show them
    std::string out_name;
    std::string out_path;   // file-system path of the output
    std::string temp_path;  // the file being written; empty once renamed or removed
    uint64_t in_size = 0;
    uint64_t written = 0;        // bytes written so far: the input offset of window[begin]
    std::vector<uint8_t> window;  // input bytes read but not yet written: [begin, end)
    size_t begin = 0;
    size_t end = 0;

    mask_copier() = default;
    mask_copier(const mask_copier&) = delete;
    mask_copier& operator=(const mask_copier&) = delete;
    ~mask_copier();  // closes both files and removes an unfinished temporary file
};

// Opens the input and a new temporary file in the output's folder.
// RTN_OK, or RTN_OPEN with the message in `message`.
int mask_copier_open(mask_copier* c, const char* in_name, const char* out_name, char* message, size_t size);

// Makes bytes [offset, offset + n) of the input available for change in place: the
// bytes before `offset` are written first. Offsets never go back: an offset before the
// bytes already written is an internal failure. *bytes is valid until the next call.
// RTN_OK; RTN_READ when the input ends first; RTN_WRITE; RTN_ERROR (message set).
int mask_copier_hold(mask_copier* c, uint64_t offset, size_t n, uint8_t** bytes, char* message, size_t size);

// Writes every byte before `offset`, changed where held bytes were changed.
int mask_copier_write_to(mask_copier* c, uint64_t offset, char* message, size_t size);

// Writes the rest of the input, checks that the output has the input's size and gives
// the output its name. RTN_OK, or a failure code with the message.
int mask_copier_finish(mask_copier* c, char* message, size_t size);
