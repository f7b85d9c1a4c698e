#include <cstring>
#include <string>
#include <string_view>

#include "core/codes.h"
#include "mask/mask_algorithms.h"
#include "values/charset_char.h"
#include "values/charset_lead.h"
#include "values/charset_table.h"

namespace {

// The Korean and Chinese sets, whose characters take one, two or four bytes; nullptr for
// every other code.
const oracle_charset* east_asian(int charset)
{
    if (charset < CS_ORACLE) return nullptr;
    const oracle_charset* cs = qln_charset_by_code(charset);
    return cs != nullptr && is_east_asian_layout(cs->layout) ? cs : nullptr;
}

// The sets walked by their characters; in every other set each byte is a character.
bool known_charset(int charset)
{
    return charset == CS_SJIS || charset == CS_EUC || charset == CS_UTF8 || charset == CS_UTF16 ||
           east_asian(charset) != nullptr;
}

// Bytes of the character at pos. Broken characters count as what is there of them, so a
// replacement of the same length always lands on whole bytes of this value.
size_t char_size(int charset, const uint8_t* bytes, size_t n, size_t pos)
{
    if (!known_charset(charset)) return 1;
    // Most text is ASCII, one byte a character in every set but UTF-16.
    if (bytes[pos] < 0x80 && charset != CS_UTF16) return 1;
    std::string_view text(reinterpret_cast<const char*>(bytes), n);
    return qln_char_size(charset, text, pos);
}

// Latin characters (one byte, or a UTF-16 unit below U+0100) alternate apart from the rest
// under STEP, and take mask_char.
bool is_single(int charset, const uint8_t* p, size_t size)
{
    return size == 1 || (charset == CS_UTF16 && size == 2 && p[0] == 0);
}

bool is_halfwidth_katakana(const uint8_t* p)
{
    return p[0] == 0xEF && ((p[1] == 0xBD && p[2] >= 0xA1) || (p[1] == 0xBE && p[2] <= 0x9F));
}

void put_utf8(uint32_t cp, size_t size, uint8_t* p)
{
    if (size == 2) {
        p[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
        p[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    } else if (size == 4) {
        p[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
        p[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        p[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        p[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
}

void put_utf16(uint32_t cp, uint8_t* p)
{
    if (cp >= 0x10000) {
        uint32_t v = cp - 0x10000;
        uint32_t high = 0xD800 + (v >> 10);
        uint32_t low = 0xDC00 + (v & 0x3FF);
        p[0] = static_cast<uint8_t>(high >> 8);
        p[1] = static_cast<uint8_t>(high);
        p[2] = static_cast<uint8_t>(low >> 8);
        p[3] = static_cast<uint8_t>(low);
    } else {
        p[0] = static_cast<uint8_t>(cp >> 8);
        p[1] = static_cast<uint8_t>(cp);
    }
}

// The double-byte mask character (held as its UTF-16 unit) in a Korean or Chinese set:
// its two bytes, or "" when the set lacks it. Kept for the last set asked.
const std::string& east_asian_mask(const mask_settings& ms, int charset)
{
    thread_local struct {
        int charset = CS_UNKNOWN;
        uint8_t unit[2] = {};
        std::string bytes;
    } last;
    if (last.charset != charset || std::memcmp(last.unit, ms.mask_mb_utf16, 2) != 0) {
        last.charset = charset;
        std::memcpy(last.unit, ms.mask_mb_utf16, 2);
        last.bytes = qln_char_in_charset(charset, static_cast<char32_t>(ms.mask_mb_utf16[0] << 8 | ms.mask_mb_utf16[1]));
        if (last.bytes.size() != 2) last.bytes.clear();
    }
    return last.bytes;
}

// A double- or four-byte Korean or Chinese character becomes the double-byte mask
// character once or twice, or single-byte masks where the set lacks it.
void replace_east_asian(const mask_settings& ms, int charset, uint8_t* p, size_t size)
{
    const std::string& mask = east_asian_mask(ms, charset);
    if (mask.empty() || size % 2 != 0) {
        std::memset(p, ms.mask_char, size);
        return;
    }
    for (size_t i = 0; i < size; i += 2) std::memcpy(p + i, mask.data(), 2);
}

void replace_char(const mask_settings& ms, int charset, uint8_t* p, size_t size)
{
    if (size == 1) {
        p[0] = ms.mask_char;
        return;
    }
    switch (charset) {
    case CS_SJIS:
        std::memcpy(p, ms.mask_mb_sjis, 2);
        return;
    case CS_EUC:
        // A JIS X 0212 character (0x8F and two bytes) becomes the single-byte mask and the
        // double-byte one, which keeps its three bytes valid EUC-JP.
        if (size == 3) *p++ = ms.mask_char;
        std::memcpy(p, ms.mask_mb_euc, 2);
        return;
    case CS_UTF8:
        if (size == 2) std::memcpy(p, MASK_UTF8_2BYTE, 2);
        if (size == 3) std::memcpy(p, is_halfwidth_katakana(p) ? ms.mask_kana_utf8 : ms.mask_mb_utf8, 3);
        if (size == 4) std::memcpy(p, MASK_UTF8_4BYTE, 4);
        return;
    case CS_UTF16:
        if (size == 4) {
            std::memcpy(p, MASK_UTF16_PAIR, 4);
        } else if (p[0] == 0) {
            p[1] = ms.mask_char;
        } else {
            std::memcpy(p, ms.mask_mb_utf16, 2);
        }
        return;
    default:
        if (east_asian(charset) != nullptr) {
            replace_east_asian(ms, charset, p, size);
        } else {
            std::memset(p, ms.mask_char, size);
        }
        return;
    }
}

uint8_t random_ascii(mask_random* rng) { return static_cast<uint8_t>(0x21 + mask_random_below(rng, 93)); }

// Random characters come from ranges that hold letters or ideographs only, so a masked
// text stays readable as text in its character set.
uint32_t random_latin_letter(mask_random* rng) { return 0x100 + static_cast<uint32_t>(mask_random_below(rng, 128)); }

uint32_t random_supplementary(mask_random* rng)
{
    uint32_t high = static_cast<uint32_t>(mask_random_below(rng, 40));  // CJK extension B
    uint32_t low = static_cast<uint32_t>(mask_random_below(rng, 1024));
    return 0x20000 + (high << 10) + low;
}

void random_euc_kanji(uint8_t* p, mask_random* rng)
{
    p[0] = static_cast<uint8_t>(0xB0 + mask_random_below(rng, 31));
    p[1] = static_cast<uint8_t>(0xA1 + mask_random_below(rng, 93));
}

void random_utf8(uint8_t* p, size_t size, mask_random* rng)
{
    if (size == 3) {
        p[0] = static_cast<uint8_t>(0xE5 + mask_random_below(rng, 3));
        p[1] = static_cast<uint8_t>(0x80 + mask_random_below(rng, 63));
        p[2] = static_cast<uint8_t>(0x80 + mask_random_below(rng, 63));
    } else {
        put_utf8(size == 2 ? random_latin_letter(rng) : random_supplementary(rng), size, p);
    }
}

void random_utf16(uint8_t* p, size_t size, mask_random* rng)
{
    if (size == 4) {
        put_utf16(random_supplementary(rng), p);
    } else if (p[0] == 0) {
        p[1] = random_ascii(rng);
    } else {
        put_utf16(0x5000 + static_cast<uint32_t>(mask_random_below(rng, 0x3000)), p);  // CJK ideographs
    }
}

uint8_t random_byte(uint8_t first, int count, mask_random* rng)
{
    return static_cast<uint8_t>(first + mask_random_below(rng, count));
}

// A random Hangul syllable or common ideograph of the set's double-byte rows (KS X 1001
// Hangul, GB 2312 level 1, Big5 frequent characters, CNS 11643 plane 1), or of its
// four-byte forms (GB18030 BMP characters, CNS 11643 plane 2).
void random_east_asian(charset_layout layout, uint8_t* p, size_t size, mask_random* rng)
{
    if (size == 4 && layout == charset_layout::gb18030) {
        p[0] = 0x82;
        p[1] = random_byte(0x30, 10, rng);
        p[2] = random_byte(0x81, 126, rng);
        p[3] = random_byte(0x30, 10, rng);
        return;
    }
    if (size == 4 && layout == charset_layout::euc_tw) {
        p[0] = 0x8E;
        p[1] = 0xA2;
        p[2] = random_byte(0xA1, 80, rng);
        p[3] = random_byte(0xA1, 94, rng);
        return;
    }
    if (size != 2) {
        for (size_t i = 0; i < size; ++i) p[i] = random_ascii(rng);
        return;
    }
    switch (layout) {
    case charset_layout::big5: {
        p[0] = random_byte(0xA4, 34, rng);
        const auto t = static_cast<uint8_t>(mask_random_below(rng, 157));
        p[1] = static_cast<uint8_t>(t < 63 ? 0x40 + t : 0xA1 + (t - 63));
        return;
    }
    case charset_layout::euc_tw:
        p[0] = random_byte(0xC4, 50, rng);
        p[1] = random_byte(0xA1, 94, rng);
        return;
    default:  // EUC-KR, code page 949, EUC-CN, GBK, GB18030
        p[0] = random_byte(0xB0, 22, rng);
        p[1] = random_byte(0xA1, 94, rng);
        return;
    }
}

void random_char(int charset, uint8_t* p, size_t size, mask_random* rng)
{
    if (size == 1) {
        p[0] = random_ascii(rng);
        return;
    }
    switch (charset) {
    case CS_SJIS:
        p[0] = static_cast<uint8_t>(0x89 + mask_random_below(rng, 14));
        p[1] = static_cast<uint8_t>(0x40 + mask_random_below(rng, 62));
        return;
    case CS_EUC:
        if (size == 3) *p++ = random_ascii(rng);
        random_euc_kanji(p, rng);
        return;
    case CS_UTF8:
        random_utf8(p, size, rng);
        return;
    case CS_UTF16:
        random_utf16(p, size, rng);
        return;
    default:
        if (const oracle_charset* cs = east_asian(charset)) {
            random_east_asian(cs->layout, p, size, rng);
        } else {
            for (size_t i = 0; i < size; ++i) p[i] = random_ascii(rng);
        }
        return;
    }
}

// The end of the run of one-byte characters from pos: ASCII in the sets that keep it
// whole, every byte in a set no table knows, none in UTF-16.
size_t single_byte_run(int charset, const uint8_t* bytes, size_t n, size_t pos)
{
    if (charset == CS_UTF16) return pos;
    if (charset != CS_SJIS && charset != CS_EUC && charset != CS_UTF8 && !known_charset(charset)) return n;
    // Eight bytes at a time while none has its high bit set.
    while (n - pos >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + pos, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        pos += 8;
    }
    while (pos < n && bytes[pos] < 0x80) ++pos;
    return pos;
}

}  // namespace

void mask_random_ascii(uint8_t* bytes, size_t n, mask_random* rng)
{
    // The state stays in a register: stores through `bytes` could otherwise change it, to
    // the compiler.
    mask_random local = *rng;
    for (size_t i = 0; i < n; ++i) bytes[i] = random_ascii(&local);
    *rng = local;
}

void mask_text(const mask_settings& ms, int method, int charset, uint8_t* bytes, size_t n,
               mask_random* rng)
{
    // STEP counts Latin and other characters apart: each kind starts with a replaced one.
    size_t single_turn = 0;
    size_t multi_turn = 0;
    for (size_t pos = 0; pos < n;) {
        // FILL and RANDOM take a run of one-byte characters whole, with the same draws.
        if (method == MASK_FILL || method == MASK_RANDOM) {
            const size_t end = single_byte_run(charset, bytes, n, pos);
            if (method == MASK_FILL) {
                std::memset(bytes + pos, ms.mask_char, end - pos);
            } else {
                mask_random_ascii(bytes + pos, end - pos, rng);
            }
            pos = end;
            if (pos >= n) break;
        }
        size_t size = char_size(charset, bytes, n, pos);
        uint8_t* p = bytes + pos;
        switch (method) {
        case MASK_FILL:
            replace_char(ms, charset, p, size);
            break;
        case MASK_STEP: {
            size_t& turn = is_single(charset, p, size) ? single_turn : multi_turn;
            if (turn++ % 2 == 0) replace_char(ms, charset, p, size);
            break;
        }
        case MASK_FIRST:
            if (pos == 0) replace_char(ms, charset, p, size);
            break;
        case MASK_RANDOM:
            random_char(charset, p, size, rng);
            break;
        default:
            return;
        }
        pos += size;
    }
}

size_t mask_unpadded_length(int charset, const uint8_t* bytes, size_t n)
{
    size_t e = n;
    if (charset == CS_UTF16) {
        if (n % 2 == 0) {
            while (e >= 2 && bytes[e - 2] == 0 && bytes[e - 1] == 0x20) e -= 2;
        }
    } else {
        while (e > 0 && bytes[e - 1] == 0x20) --e;
    }
    return e == 0 ? n : e;
}
