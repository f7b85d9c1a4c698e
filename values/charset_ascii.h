// The ASCII fast path shared by the conversion routes: text whose bytes are all below
// 0x80 reads the same in every set but UTF-16.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Length of the leading run of bytes below 0x80, read eight bytes at a time.
inline size_t ascii_prefix(std::string_view text)
{
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}
