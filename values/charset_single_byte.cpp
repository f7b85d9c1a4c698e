#include "values/charset_single_byte.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/codes.h"
#include "values/charset_ascii.h"
#include "values/charset_encode.h"
#include "values/charset_iconv.h"
#include "values/charset_unicode.h"

namespace {

// Every byte's text in the target: at most 3 bytes (UTF-8 of a BMP character), read as
// 4 so that the copy has a fixed size.
struct route_entry {
    char bytes[4];
    uint8_t length;
    uint8_t replaced;
};

constexpr size_t ENTRY_BYTES = 4;

}  // namespace

struct single_byte_route {
    bool ok = false;
    bool ascii_same = true;  // bytes below 0x80 come out as themselves
    int target;
    route_entry entries[256] = {};

    single_byte_route(const oracle_charset& cs, int to) : target(to)
    {
        iconv_handle cd = iconv_converter("UTF-16BE", cs.iconv_name);
        ok = cd != nullptr;
        for (unsigned b = 0; b < 256; ++b) {
            std::u16string unit(1, UNICODE_REPLACEMENT);
            char s[1] = {static_cast<char>(b)};
            std::string be = ok ? iconv_one(cd.get(), {s, 1}) : std::string();
            if (be.size() == 2) {
                unit[0] = static_cast<char16_t>(static_cast<unsigned char>(be[0]) << 8 |
                                                static_cast<unsigned char>(be[1]));
            } else if (b < 0x80 && !ok) {
                unit[0] = static_cast<char16_t>(b);
            }
            size_t replaced = unit[0] == UNICODE_REPLACEMENT ? 1 : 0;
            std::string text;
            units_to_charset(to, unit, text, &replaced);
            route_entry& e = entries[b];
            std::memcpy(e.bytes, text.data(), text.size() < ENTRY_BYTES ? text.size() : ENTRY_BYTES);
            e.length = static_cast<uint8_t>(text.size());
            e.replaced = static_cast<uint8_t>(replaced);
            if (b < 0x80 && (e.length != 1 || static_cast<unsigned char>(e.bytes[0]) != b)) ascii_same = false;
        }
    }
};

const single_byte_route& single_byte_route_for(const oracle_charset& cs, int to)
{
    static std::mutex lock;
    struct built_route {
        const oracle_charset* set;
        int to;
        std::unique_ptr<single_byte_route> route;
    };
    static std::vector<built_route> built;
    std::lock_guard<std::mutex> guard(lock);
    for (const built_route& r : built) {
        if (r.set == &cs && r.to == to) return *r.route;
    }
    built.push_back({&cs, to, std::make_unique<single_byte_route>(cs, to)});
    return *built.back().route;
}

bool single_byte_route_ok(const single_byte_route& r) { return r.ok; }

size_t single_byte_put(const single_byte_route& r, std::string_view in, char* out, size_t* replaced)
{
    const size_t ascii = r.ascii_same ? ascii_prefix(in) : 0;
    std::memcpy(out, in.data(), ascii);
    char* p = out + ascii;
    size_t count = 0;
    for (size_t i = ascii; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        // Text beyond ASCII is still mostly ASCII: those bytes are copied.
        if (b < 0x80 && r.ascii_same) {
            *p++ = static_cast<char>(b);
            continue;
        }
        const route_entry& e = r.entries[b];
        std::memcpy(p, e.bytes, ENTRY_BYTES);
        p += e.length;
        count += e.replaced;
    }
    *replaced += count;
    return static_cast<size_t>(p - out);
}

bool single_byte_route_to_utf8(const single_byte_route& r) { return r.ascii_same && r.target == CS_UTF8; }

size_t single_byte_convert(const single_byte_route& r, std::string_view in, std::string& out)
{
    const size_t ascii = r.ascii_same ? ascii_prefix(in) : 0;
    // Room for the longest result at once: a character takes at most three bytes.
    out.reserve(out.size() + ascii + (in.size() - ascii) * (ENTRY_BYTES - 1));
    out.append(in.data(), ascii);
    // Converted a piece at a time on the stack, so the output grows by what is written
    // rather than being widened to four bytes a byte and cut back.
    constexpr size_t PIECE = 256;
    char piece[PIECE * ENTRY_BYTES];
    size_t replaced = 0;
    for (size_t i = ascii; i < in.size(); i += PIECE) {
        const size_t n = single_byte_put(r, in.substr(i, PIECE), piece, &replaced);
        out.append(piece, n);
    }
    return replaced;
}
