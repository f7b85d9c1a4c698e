// The C library's converters, used only to build the conversion tables once; no value
// is ever converted by a call into them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct iconv_closer {
    void operator()(void* cd) const;
};
using iconv_handle = std::unique_ptr<void, iconv_closer>;

// A converter between two encodings of the C library, or null when it lacks either.
iconv_handle iconv_converter(const char* to, const char* from);

// Converts one complete character (or short sequence) from a fresh state and flushes what
// the converter held back (CP1258 waits for a combining mark). Returns the output bytes,
// or an empty string when the input is not one whole valid sequence.
std::string iconv_one(void* cd, std::string_view in);

// The code points of big-endian UTF-32 bytes.
std::u32string utf32be_code_points(std::string_view bytes);
