// Writes values/charset_cp932_table.inc from the C library's CP932 converter:
//   qlcp932table > values/charset_cp932_table.inc
// The decoding whole; the encoding only where it is not the first byte sequence (in byte
// order) that decodes to the unit, the rule values/charset_cp932.cpp fills it by.
#include <cstdio>

#include "tools/cp932_table/cp932_from_iconv.h"
#include "values/charset_cp932.h"

namespace {

void print_row(const uint16_t* units, int n)
{
    for (int i = 0; i < n; ++i) {
        std::printf("%s0x%04X,", i % 12 == 0 ? "\n    " : " ", units[i]);
    }
}

}  // namespace

int main()
{
    cp932_iconv_tables t;
    if (!cp932_from_iconv(t)) {
        std::fprintf(stderr, "qlcp932table: the C library has no CP932 converter\n");
        return 1;
    }
    std::printf("// Code page 932 as the C library's CP932 converter has it, with the single bytes of\n"
                "// Microsoft's code page it leaves out. Written by qlcp932table (tools/cp932_table);\n"
                "// do not edit.\n\n"
                "// Code unit of each single byte; 0xFFFF: none (and every lead byte).\n"
                "constexpr uint16_t CP932_SINGLE[256] = {");
    print_row(t.decode.data(), 256);
    std::printf("\n};\n\n// Code unit of each pair: a row per lead byte (0x81-0x9F, 0xE0-0xFC), a column per\n"
                "// trail byte (0x40-0x7E, 0x80-0xFC); 0xFFFF: none.\n"
                "constexpr uint16_t CP932_PAIRS[CP932_LEADS][CP932_TRAILS] = {");
    std::vector<uint16_t> first(0x10000, CP932_NO_ENTRY);  // the rule the encoding is filled by
    for (unsigned b = 0; b < 0x100; ++b) {
        if (t.decode[b] != CP932_NO_ENTRY && first[t.decode[b]] == CP932_NO_ENTRY) first[t.decode[b]] = uint16_t(b);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis_is_lead(static_cast<unsigned char>(lead))) continue;
        uint16_t row[188];
        int n = 0;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!sjis_is_trail(static_cast<unsigned char>(trail))) continue;
            const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
            const uint16_t u = t.decode[code];
            row[n++] = u;
            if (u != CP932_NO_ENTRY && first[u] == CP932_NO_ENTRY) first[u] = code;
        }
        std::printf("\n  {");
        print_row(row, n);
        std::printf("\n  },");
    }
    std::printf("\n};\n\n// Units whose encoding is another than the first byte sequence decoding to them:\n"
                "// the C library's one-way mappings, its choice among duplicates, and none (0xFFFF).\n"
                "constexpr cp932_encoding CP932_ENCODE_EXCEPTIONS[] = {");
    int n = 0;
    for (unsigned u = 0; u < 0x10000; ++u) {
        if (t.encode[u] == first[u]) continue;
        std::printf("%s{0x%04X, 0x%04X},", n++ % 6 == 0 ? "\n    " : " ", u, t.encode[u]);
    }
    std::printf("\n};\n");
    return 0;
}
