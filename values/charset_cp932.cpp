#include "values/charset_cp932.h"

#include <cstdint>
#include <vector>

#include "values/charset_unicode.h"

namespace {

constexpr uint16_t NO_ENTRY = 0xFFFF;
constexpr int CP932_LEADS = 60;    // 0x81-0x9F, 0xE0-0xFC
constexpr int CP932_TRAILS = 188;  // 0x40-0x7E, 0x80-0xFC

struct cp932_encoding {
    uint16_t unit;
    uint16_t code;  // byte, or lead << 8 | trail; NO_ENTRY for none
};

// Generated from the C library's converter, which takes some 75,000 calls to ask.
#include "values/charset_cp932_table.inc"

struct cp932_tables {
    std::vector<uint16_t> decode;  // index: single byte, or lead << 8 | trail
    std::vector<uint16_t> encode;  // index: code unit; value: byte or lead << 8 | trail

    // The encoding is the first byte sequence (in byte order) that decodes to a unit,
    // but where the exceptions say otherwise.
    cp932_tables() : decode(CP932_SINGLE, CP932_SINGLE + 256), encode(0x10000, NO_ENTRY)
    {
        decode.resize(0x10000, NO_ENTRY);
        for (unsigned b = 0; b < 0x100; ++b) first_of(decode[b], static_cast<uint16_t>(b));
        int row = 0;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!sjis_is_lead(static_cast<unsigned char>(lead))) continue;
            int column = 0;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!sjis_is_trail(static_cast<unsigned char>(trail))) continue;
                const auto code = static_cast<uint16_t>(lead << 8 | trail);
                decode[code] = CP932_PAIRS[row][column++];
                first_of(decode[code], code);
            }
            ++row;
        }
        for (const cp932_encoding& e : CP932_ENCODE_EXCEPTIONS) encode[e.unit] = e.code;
    }

    void first_of(uint16_t unit, uint16_t code)
    {
        if (unit != NO_ENTRY && encode[unit] == NO_ENTRY) encode[unit] = code;
    }
};

const cp932_tables& tables()
{
    static const cp932_tables t;
    return t;
}

}  // namespace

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
