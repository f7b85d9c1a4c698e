/*
 * Builds both directions of the code page by asking iconv for one character at a time. Both tables
 * start with no entry anywhere, and only answers of a usable length are stored, so whatever the
 * converter refuses stays marked. The extra single bytes are written last and replace what the
 * converter said.
 */
#include "tools/cp932_table/cp932_from_iconv.h"

#include <string>

#include "values/charset_cp932.h"
#include "values/charset_iconv.h"
#include "values/charset_unicode.h"

namespace {

// Microsoft's code page 932 gives these single bytes code points the C library omits;
// they round-trip.
struct single_byte_extra {
    unsigned char byte;
    char16_t unit;
};
constexpr single_byte_extra SINGLE_BYTE_EXTRAS[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

// Joins two bytes, high byte first. It serves UTF-16BE units and lead and trail pairs alike: 82 A0
// gives 0x82A0. The string must hold at least two bytes.
uint16_t unit_of(const std::string& be)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(be[0]) << 8 | static_cast<unsigned char>(be[1]));
}

void fill_decode(void* cd, std::vector<uint16_t>& decode)
{
    for (unsigned b = 0; b < 0x100; ++b) {
        // A lead byte alone is no character, so its single-byte entry stays empty.
        if (sjis_is_lead(static_cast<unsigned char>(b))) continue;
        char in[1] = {static_cast<char>(b)};
        std::string out = iconv_one(cd, {in, 1});
        if (out.size() == 2) decode[b] = unit_of(out);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis_is_lead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!sjis_is_trail(static_cast<unsigned char>(trail))) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            std::string out = iconv_one(cd, {in, 2});
            if (out.size() == 2) decode[lead << 8 | trail] = unit_of(out);
        }
    }
}

void fill_encode(void* cd, std::vector<uint16_t>& encode)
{
    for (unsigned u = 0; u < 0x10000; ++u) {
        // Half a surrogate pair is no character and has no encoding.
        if (is_high_surrogate(u) || is_low_surrogate(u)) continue;
        char in[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
        std::string out = iconv_one(cd, {in, 2});
        if (out.size() == 1) encode[u] = static_cast<unsigned char>(out[0]);
        if (out.size() == 2) encode[u] = unit_of(out);
    }
}

}  // namespace

bool cp932_from_iconv(cp932_iconv_tables& t)
{
    t.decode.assign(0x10000, CP932_NO_ENTRY);
    t.encode.assign(0x10000, CP932_NO_ENTRY);
    iconv_handle dec = iconv_converter("UTF-16BE", "CP932");
    iconv_handle enc = iconv_converter("CP932", "UTF-16BE");
    if (!dec || !enc) return false;
    fill_decode(dec.get(), t.decode);
    fill_encode(enc.get(), t.encode);
    // Sets both directions together, so 0xA0 gives 0xF8F0 and 0xF8F0 gives 0xA0.
    for (const auto& e : SINGLE_BYTE_EXTRAS) {
        t.decode[e.byte] = e.unit;
        t.encode[e.unit] = e.byte;
    }
    return true;
}
