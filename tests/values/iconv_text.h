// Whole texts through the C library's converter, the reference the conversion tables
// are checked against.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "values/charset_iconv.h"

// The text converted, or nothing when the C library refuses any of it.
inline std::optional<std::string> iconv_text(const char* to, const char* from, std::string_view text)
{
    iconv_handle h = iconv_converter(to, from);
    if (!h) return std::nullopt;
    auto cd = static_cast<iconv_t>(h.get());
    std::string out(text.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(text.data());
    size_t left = text.size();
    char* dst = out.data();
    size_t room = out.size();
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - room);
    return out;
}
