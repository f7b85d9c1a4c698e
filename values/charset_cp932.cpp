#include "values/charset_cp932.h"

#include <cstdint>
#include <vector>

#include "values/charset_iconv.h"
#include "values/charset_unicode.h"

namespace {

constexpr uint16_t NO_ENTRY = 0xFFFF;

// Microsoft's code page 932 gives these single bytes code points the C library omits;
// they round-trip.
struct single_byte_extra {
    unsigned char byte;
    char16_t unit;
};
constexpr single_byte_extra SINGLE_BYTE_EXTRAS[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

struct cp932_tables {
    bool ok = false;
    std::vector<uint16_t> decode;  // index: single byte, or lead << 8 | trail
    std::vector<uint16_t> encode;  // index: code unit; value: byte or lead << 8 | trail

    cp932_tables() : decode(0x10000, NO_ENTRY), encode(0x10000, NO_ENTRY)
    {
        iconv_handle dec = iconv_converter("UTF-16BE", "CP932");
        iconv_handle enc = iconv_converter("CP932", "UTF-16BE");
        if (!dec || !enc) return;
        fill_decode(dec.get());
        fill_encode(enc.get());
        for (const auto& e : SINGLE_BYTE_EXTRAS) {
            decode[e.byte] = e.unit;
            encode[e.unit] = e.byte;
        }
        ok = true;
    }

    void fill_decode(void* cd)
    {
        for (unsigned b = 0; b < 0x100; ++b) {
            if (sjis_is_lead(static_cast<unsigned char>(b))) continue;
            char in[1] = {static_cast<char>(b)};
            std::string out = iconv_one(cd, {in, 1});
            if (out.size() == 2) decode[b] = unit_of(out.data());
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!sjis_is_lead(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!sjis_is_trail(static_cast<unsigned char>(trail))) continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                std::string out = iconv_one(cd, {in, 2});
                if (out.size() == 2) decode[lead << 8 | trail] = unit_of(out.data());
            }
        }
    }

    void fill_encode(void* cd)
    {
        for (unsigned u = 0; u < 0x10000; ++u) {
            if (is_high_surrogate(u) || is_low_surrogate(u)) continue;
            char in[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
            std::string out = iconv_one(cd, {in, 2});
            size_t n = out.size();
            if (n == 1) encode[u] = static_cast<unsigned char>(out[0]);
            if (n == 2) encode[u] = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                          static_cast<unsigned char>(out[1]));
        }
    }

    static uint16_t unit_of(const char* be)
    {
        return static_cast<uint16_t>(static_cast<unsigned char>(be[0]) << 8 | static_cast<unsigned char>(be[1]));
    }
};

const cp932_tables& tables()
{
    static const cp932_tables t;
    return t;
}

}  // namespace

bool cp932_available() { return tables().ok; }

void cp932_to_units(std::string_view in, std::u16string& out, size_t* replaced)
{
    size_t lost = 0;
    const cp932_tables& t = tables();
    for (size_t i = 0; i < in.size(); ++i) {
        auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out.push_back(b);
            continue;
        }
        if (sjis_is_lead(b)) {
            if (i + 1 < in.size() && sjis_is_trail(static_cast<unsigned char>(in[i + 1]))) {
                uint16_t u = t.decode[b << 8 | static_cast<unsigned char>(in[i + 1])];
                lost += u == NO_ENTRY;
                out.push_back(u == NO_ENTRY ? CP932_DEFAULT_UNIT : u);
                ++i;
            } else {
                ++lost;
                out.push_back(CP932_DEFAULT_UNIT);
            }
            continue;
        }
        uint16_t u = t.decode[b];
        lost += u == NO_ENTRY;
        out.push_back(u == NO_ENTRY ? CP932_DEFAULT_UNIT : u);
    }
    if (replaced != nullptr) *replaced += lost;
}

void units_to_cp932(std::u16string_view in, std::string& out, size_t* replaced)
{
    size_t lost = 0;
    const cp932_tables& t = tables();
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t u = in[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        if (is_high_surrogate(u) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) ++i;
        uint16_t code = t.encode[u];
        if (code == NO_ENTRY) {
            // U+FFFD stands for a character already lost, and counted, in the source.
            lost += u != UNICODE_REPLACEMENT;
            out.push_back(CP932_DEFAULT_CHAR);
        } else if (code > 0xFF) {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else {
            out.push_back(static_cast<char>(code));
        }
    }
    if (replaced != nullptr) *replaced += lost;
}
