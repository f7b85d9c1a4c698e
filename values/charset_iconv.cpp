/*
 * Wraps the C library's iconv so that a converter closes itself and a single sequence can be
 * converted in isolation.
 */
#include "values/charset_iconv.h"

#include <iconv.h>

void iconv_closer::operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }

iconv_handle iconv_converter(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as -1, not null. Turning it into null lets callers test the
    // handle and keeps iconv_closer from closing an invalid descriptor.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return iconv_handle(cd);
}

std::string iconv_one(void* cd, std::string_view in)
{
    auto h = static_cast<iconv_t>(cd);
    // Puts the descriptor back in its initial state, so a sequence that failed before cannot
    // affect this one.
    iconv(h, nullptr, nullptr, nullptr, nullptr);
    char out[32];
    char* src = const_cast<char*>(in.data());
    char* dst = out;
    size_t left = in.size();
    size_t room = sizeof out;
    // An invalid or incomplete sequence, or output beyond the 32 bytes, ends here with an empty
    // result.
    if (iconv(h, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return {};
    if (iconv(h, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) return {};
    return std::string(out, sizeof out - room);
}

std::u32string utf32be_code_points(std::string_view bytes)
{
    std::u32string cps;
    // One to three bytes left over at the end are ignored.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
        cps.push_back(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
    }
    return cps;
}
