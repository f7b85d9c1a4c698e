// Byte strings written as hexadecimal ("82A0 5C" gives 0x82 0xA0 0x5C), for test tables
// of character-set conversions.
#pragma once

#include <string>
#include <string_view>

// Characters that are not hexadecimal digits are skipped, even between the two digits of a byte,
// and an odd digit at the end is dropped: "41 5" gives just 0x41.
inline std::string hex_bytes(std::string_view hex)
{
    std::string out;
    int high = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// Bytes come out separated by spaces, so "82A0" in a table must pass through hex_bytes and back
// before it can be compared.
inline std::string to_hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}
