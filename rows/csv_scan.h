// The bytes that keep a CSV value off the plain path (any non-ASCII byte, the double
// quote, CR, LF and NUL), found sixteen bytes at a time: most values hold none, and a
// value is seldom longer than a few such pieces.
#pragma once

#include <cstddef>
#include <cstring>

namespace csv_scan {

typedef signed char bytes16 __attribute__((vector_size(16)));

// Lanes of `piece` that hold such a byte: all ones there, zero elsewhere.
inline bytes16 special_lanes(bytes16 piece)
{
    return (piece < 0) | (piece == '"') | (piece == '\r') | (piece == '\n') | (piece == 0);
}

// Lanes that hold a byte CSV quoting changes (the double quote, CR, LF): all a text
// needs checking for when it goes out in its own bytes, unconverted.
inline bytes16 quoting_lanes(bytes16 piece)
{
    return (piece == '"') | (piece == '\r') | (piece == '\n');
}

inline bool any_lane(bytes16 lanes)
{
#if defined(__SSE2__)
    // One instruction gathers the lanes' top bits.
    typedef char chars16 __attribute__((vector_size(16)));
    return __builtin_ia32_pmovmskb128(reinterpret_cast<chars16>(lanes)) != 0;
#else
    unsigned long long halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
#endif
}

// All ones in the first n lanes (0 to 16), zero in the others: from a table, not built
// lane by lane.
inline bytes16 first_lanes(size_t n)
{
    static constexpr signed char ones[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bytes16 lanes;
    std::memcpy(&lanes, ones + 16 - n, sizeof lanes);
    return lanes;
}


// Whether the n bytes of text hold a byte of the lanes `quoting` selects (special_lanes,
// or quoting_lanes). `readable` bytes from text on may be read (at least n): a last
// piece shorter than sixteen bytes is then read whole, and its lanes beyond n do not
// count; otherwise it is read byte by byte.
template <bool quoting>
inline bool holds(const char* text, size_t n, size_t readable)
{
    const auto lanes = [](bytes16 piece) { return quoting ? quoting_lanes(piece) : special_lanes(piece); };
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        bytes16 piece;
        std::memcpy(&piece, text + k, sizeof piece);
        if (any_lane(lanes(piece))) return true;
    }
    if (k == n) return false;
    if (k + 16 <= readable) {
        bytes16 piece;
        std::memcpy(&piece, text + k, sizeof piece);
        return any_lane(lanes(piece) & first_lanes(n - k));
    }
    for (; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c == '"' || c == '\r' || c == '\n') return true;
        if (!quoting && (c >= 0x80 || c == 0)) return true;
    }
    return false;
}

}  // namespace csv_scan

// Whether the n bytes of text hold a special byte (see csv_scan::holds for `readable`).
inline bool csv_has_special(const char* text, size_t n, size_t readable)
{
    return csv_scan::holds<false>(text, n, readable);
}

// Whether they hold a byte that quoting changes.
inline bool csv_has_quoting(const char* text, size_t n, size_t readable)
{
    return csv_scan::holds<true>(text, n, readable);
}

namespace csv_scan {

// Copies the n bytes of text to `out` sixteen at a time while `lanes` finds none of its
// bytes in them; see csv_copy_plain. A last piece shorter than sixteen bytes is read
// whole where `readable` bytes from text on allow it, else as the sixteen bytes up to
// the text's end where `behind` bytes before the text may be read, else through a copy.
template <class Lanes>
inline bool copy_while(const char* text, size_t n, size_t readable, size_t behind, char* out, Lanes lanes)
{
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        bytes16 piece;
        std::memcpy(&piece, text + k, sizeof piece);
        if (any_lane(lanes(piece))) return false;
        std::memcpy(out + k, &piece, sizeof piece);
    }
    if (k == n) return true;
    bytes16 piece = {};
    if (k + 16 <= readable) {
        std::memcpy(&piece, text + k, sizeof piece);
    } else if (n + behind >= 16) {
        // The piece's bytes are the last of those sixteen: moved to its front.
        char ending[32] = {};
        std::memcpy(ending, text + n - 16, 16);
        std::memcpy(&piece, ending + 16 - (n - k), sizeof piece);
    } else {
        std::memcpy(&piece, text + k, n - k);
    }
    if (any_lane(lanes(piece) & first_lanes(n - k))) return false;
    std::memcpy(out + k, &piece, sizeof piece);
    return true;
}

}  // namespace csv_scan

// Copies the n bytes of text to `out` sixteen at a time, looking at each piece as it
// passes, and tells whether they were all plain (no special byte; with `unconverted`,
// no byte that quoting changes); on false `out` holds some of them and the caller takes
// the other path. Both text and out must allow whole pieces: the n bytes rounded up to
// a multiple of sixteen (the bytes beyond n are read, and written to `out`, but do not
// count).
template <bool unconverted>
inline bool csv_copy_plain(const char* text, size_t n, char* out)
{
    using csv_scan::bytes16;
    return csv_scan::copy_while(text, n, n + 15, 0, out, [](bytes16 piece) {
        return unconverted ? csv_scan::quoting_lanes(piece) : csv_scan::special_lanes(piece);
    });
}

// As csv_copy_plain, for a text of which only `readable` bytes on may be read (at least
// n); `out` must still allow whole pieces.
template <bool unconverted>
inline bool csv_copy_plain_within(const char* text, size_t n, size_t readable, char* out)
{
    using csv_scan::bytes16;
    return csv_scan::copy_while(text, n, readable, 0, out, [](bytes16 piece) {
        return unconverted ? csv_scan::quoting_lanes(piece) : csv_scan::special_lanes(piece);
    });
}

// As csv_copy_plain_within, and false for a zero byte too: a text that may end at a zero
// byte before its n bytes is copied whole when it holds none (false for any control
// byte below 14 too, which the exact look then tells apart). `behind` bytes before the
// text may be read too.
template <bool unconverted>
inline bool csv_copy_plain_unended(const char* text, size_t n, size_t readable, size_t behind, char* out)
{
    using csv_scan::bytes16;
    // Looked at coarsely, with two tests a piece: a control byte below 14 (the line
    // breaks and the zero among them) or a double quote, and any non-ASCII byte where
    // that counts. A text that holds a control byte only looks special here and takes
    // the exact look after.
    return csv_scan::copy_while(text, n, readable, behind, out, [](bytes16 piece) {
        if (unconverted) {
            return ((piece >= 0) & (piece < 14)) | (piece == '"');
        }
        return (piece < 14) | (piece == '"');
    });
}
