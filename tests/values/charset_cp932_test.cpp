// The code page 932 tables are generated from the C library's converter
// (values/charset_cp932_table.inc): every byte, pair and code unit must still convert as
// that converter (with Microsoft's single bytes it leaves out) does.
#include <gtest/gtest.h>

#include <string>

#include "tools/cp932_table/cp932_from_iconv.h"
#include "values/charset_cp932.h"
#include "values/charset_unicode.h"

namespace {

// The UTF-16 text expected for a table entry, one unit in either case: an entry of CP932_NO_ENTRY
// must come out as CP932_DEFAULT_UNIT.
std::u16string decoded(uint16_t unit) { return std::u16string(1, unit == CP932_NO_ENTRY ? CP932_DEFAULT_UNIT : unit); }

// A code above 0xFF is a byte pair, high byte first: 0x82A0 gives 82 A0, while 0x41 gives the
// single byte 41.
std::string encoded(uint16_t code)
{
    if (code == CP932_NO_ENTRY) return std::string(1, CP932_DEFAULT_CHAR);
    if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return std::string(1, static_cast<char>(code));
}

}  // namespace

TEST(Cp932Table, EveryByteAndUnitConvertsAsTheCLibrarySays)
{
    cp932_iconv_tables t;
    if (!cp932_from_iconv(t)) GTEST_SKIP() << "the C library has no CP932 converter";
    // Shared by the three loops below: each stops once ten differences are counted, so a wrong
    // table does not flood the output with thousands of failures.
    int differ = 0;
    auto check_decode = [&](const std::string& bytes, uint16_t unit) {
        std::u16string out;
        size_t replaced = 0;
        cp932_to_units(bytes, out, &replaced);
        if (out != decoded(unit) || replaced != (unit == CP932_NO_ENTRY ? 1u : 0u)) {
            // A single byte is both front and back here, so 0x41 is reported as 4141.
            ADD_FAILURE() << "bytes " << std::hex << (static_cast<unsigned char>(bytes[0]) << 8 |
                                                        static_cast<unsigned char>(bytes.back()));
            ++differ;
        }
    };
    for (unsigned b = 0; b < 0x100 && differ < 10; ++b) {
        // A lead byte has no meaning without its trail byte; the next loop covers it in pairs.
        if (!sjis_is_lead(static_cast<unsigned char>(b))) check_decode(std::string(1, static_cast<char>(b)), t.decode[b]);
    }
    for (unsigned code = 0x8100; code <= 0xFCFF && differ < 10; ++code) {
        const auto lead = static_cast<unsigned char>(code >> 8);
        const auto trail = static_cast<unsigned char>(code & 0xFF);
        if (sjis_is_lead(lead) && sjis_is_trail(trail)) {
            check_decode({static_cast<char>(lead), static_cast<char>(trail)}, t.decode[code]);
        }
    }
    for (unsigned u = 0; u < 0x10000 && differ < 10; ++u) {
        // Half a surrogate pair is no character, so it has no entry to compare.
        if (is_high_surrogate(u) || is_low_surrogate(u)) continue;
        std::string out;
        size_t replaced = 0;
        units_to_cp932(std::u16string(1, static_cast<char16_t>(u)), out, &replaced);
        // U+FFFD without an entry still becomes the default character but is not counted, as it
        // already stands for a character lost earlier.
        const bool lost = t.encode[u] == CP932_NO_ENTRY && u != UNICODE_REPLACEMENT;
        if (out != encoded(t.encode[u]) || replaced != (lost ? 1u : 0u)) {
            ADD_FAILURE() << "unit U+" << std::hex << u;
            ++differ;
        }
    }
}
