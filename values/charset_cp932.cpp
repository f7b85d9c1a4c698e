#include "values/charset_cp932.h"

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <vector>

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

struct iconv_closer {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using iconv_ptr = std::unique_ptr<void, iconv_closer>;

iconv_ptr open_converter(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return iconv_ptr(cd);
}

// Converts one complete character; returns the number of output bytes, 0 on failure.
size_t convert_one(void* cd, const char* in, size_t in_len, char* out, size_t out_size)
{
    iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t left = in_len;
    size_t room = out_size;
    if (iconv(static_cast<iconv_t>(cd), &src, &left, &dst, &room) == static_cast<size_t>(-1)) return 0;
    if (left != 0) return 0;
    return out_size - room;
}

struct cp932_tables {
    bool ok = false;
    std::vector<uint16_t> decode;  // index: single byte, or lead << 8 | trail
    std::vector<uint16_t> encode;  // index: code unit; value: byte or lead << 8 | trail

    cp932_tables() : decode(0x10000, NO_ENTRY), encode(0x10000, NO_ENTRY)
    {
        iconv_ptr dec = open_converter("UTF-16BE", "CP932");
        iconv_ptr enc = open_converter("CP932", "UTF-16BE");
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
        char out[8];
        for (unsigned b = 0; b < 0x100; ++b) {
            if (sjis_is_lead(static_cast<unsigned char>(b))) continue;
            char in[1] = {static_cast<char>(b)};
            if (convert_one(cd, in, 1, out, sizeof out) == 2) decode[b] = unit_of(out);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!sjis_is_lead(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!sjis_is_trail(static_cast<unsigned char>(trail))) continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (convert_one(cd, in, 2, out, sizeof out) == 2) decode[lead << 8 | trail] = unit_of(out);
            }
        }
    }

    void fill_encode(void* cd)
    {
        char out[8];
        for (unsigned u = 0; u < 0x10000; ++u) {
            if (is_high_surrogate(u) || is_low_surrogate(u)) continue;
            char in[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
            size_t n = convert_one(cd, in, 2, out, sizeof out);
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

void cp932_to_units(std::string_view in, std::u16string& out)
{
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
                out.push_back(u == NO_ENTRY ? CP932_DEFAULT_UNIT : u);
                ++i;
            } else {
                out.push_back(CP932_DEFAULT_UNIT);
            }
            continue;
        }
        uint16_t u = t.decode[b];
        out.push_back(u == NO_ENTRY ? CP932_DEFAULT_UNIT : u);
    }
}

void units_to_cp932(std::u16string_view in, std::string& out)
{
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
            out.push_back(CP932_DEFAULT_CHAR);
        } else if (code > 0xFF) {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else {
            out.push_back(static_cast<char>(code));
        }
    }
}
