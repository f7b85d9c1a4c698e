// The masked dump's copier: every byte of the input is written once, in order, to a
// temporary file beside the output; the bytes of masked values are changed in a window
// held in memory just before they are written. The output takes its name only when the
// whole input has been written and its size matches, so a failed run leaves no
// half-masked dump under the output's name.
//
// Writing runs on a thread of its own: a full window is handed over whole and the next
// one is read and masked meanwhile, and long stretches nobody holds are copied by the
// kernel without passing through memory of ours. Reading the input front to back runs on
// another: the window after the one in use is read while this one is walked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mask_copier_writer;
struct mask_copier_reader;

// Bytes of a window may still be changing on other threads when the window is handed
// over: the writer waits at the mark taken then before it writes the window.
class mask_copier_fence {
public:
    virtual uint64_t mark() = 0;            // where work handed over so far ends
    virtual void wait(uint64_t mark) = 0;   // until everything before `mark` is done

protected:
    ~mask_copier_fence() = default;
};

struct mask_copier {
    int in_fd = -1;
    int out_fd = -1;
    std::string in_name;    // the paths as messages show them
    std::string out_name;
    std::string out_path;   // file-system path of the output
    std::string temp_path;  // the file being written; empty once renamed or removed
    uint64_t in_size = 0;
    // Bytes before this input offset are final: they stand in window[start, begin) until
    // the window is handed to the writer, and window[begin] is the byte at `written`.
    uint64_t written = 0;
    std::vector<uint8_t> window;  // held input bytes: [begin, end) may still change
    size_t start = 0;
    size_t begin = 0;
    size_t end = 0;
    size_t window_size = 0;  // what a window reads ahead
    std::unique_ptr<mask_copier_writer> writer;
    std::unique_ptr<mask_copier_reader> reader;  // reads the next window meanwhile
    // Set while others change held bytes; it must outlive the writer.
    mask_copier_fence* fence = nullptr;

    mask_copier();
    mask_copier(const mask_copier&) = delete;
    mask_copier& operator=(const mask_copier&) = delete;
    ~mask_copier();  // stops the writer, closes both files, removes an unfinished temporary file
};

// Opens the input and a new temporary file in the output's folder.
// RTN_OK, or RTN_OPEN with the message in `message`.
int mask_copier_open(mask_copier* c, const char* in_name, const char* out_name, char* message, size_t size);

// Makes bytes [offset, offset + n) of the input available for change in place: the
// bytes before `offset` become final. Offsets never go back: an offset before the final
// bytes is an internal failure. *bytes is valid until the next call.
// RTN_OK; RTN_READ when the input ends first; RTN_WRITE; RTN_ERROR (message set).
int mask_copier_hold(mask_copier* c, uint64_t offset, size_t n, uint8_t** bytes, char* message, size_t size);

// As mask_copier_hold, and *held receives how many bytes from `offset` on the window
// holds (at least n): a walk over many short values asks once per window.
int mask_copier_view(mask_copier* c, uint64_t offset, size_t n, uint8_t** bytes, size_t* held, char* message,
                     size_t size);

// Makes every byte before `offset` final, changed where held bytes were changed.
int mask_copier_write_to(mask_copier* c, uint64_t offset, char* message, size_t size);

// Writes the rest of the input, waits for the writer, checks that the output has the
// input's size and gives the output its name. RTN_OK, or a failure code with the message.
int mask_copier_finish(mask_copier* c, char* message, size_t size);
