// Code page 932 as the C library's "CP932" converter has it, with the single bytes of
// Microsoft's code page it leaves out. The converter takes some 75,000 calls for this,
// too slow for every process start: qlcp932table writes the result into the source
// (values/charset_cp932_table.inc), and a test checks that the two still agree.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint16_t CP932_NO_ENTRY = 0xFFFF;

struct cp932_iconv_tables {
    std::vector<uint16_t> decode;  // index: single byte, or lead << 8 | trail; value: code unit
    std::vector<uint16_t> encode;  // index: code unit; value: byte, or lead << 8 | trail
};

// False when the C library lacks "CP932".
bool cp932_from_iconv(cp932_iconv_tables& t);
