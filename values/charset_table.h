// The Oracle character sets the toolkit converts: Oracle's ids (classic headers, Data
// Pump CHARSETID) and names (Data Pump CHARSET, export logs), the C library's name for
// each, its character-set code, and how its characters are laid out in bytes. Every
// reader, converter and the fixture writer look sets up here, nowhere else.
#pragma once

#include <span>
#include <string_view>

// Byte layout of a set's characters. The multibyte layouts name their lead and trail
// byte ranges, which decide where a character ends.
enum class charset_layout {
    shift_jis,    // the Japanese and Unicode sets: their own routes and tests
    euc_jp,
    utf8,
    utf16,
    single_byte,  // every byte is a character
    euc_pair,     // EUC-KR, EUC-CN: A1-FE A1-FE
    uhc,          // Korean code page 949: 81-FE then 41-5A, 61-7A, 81-FE
    gbk,          // 81-FE then 40-7E, 80-FE
    gb18030,      // as GBK, and four bytes 81-FE 30-39 81-FE 30-39
    euc_tw,       // A1-FE A1-FE, and four bytes 8E A1-B0 A1-FE A1-FE
    big5,         // Big5, code page 950, HKSCS: 81-FE then 40-7E, A1-FE
};

struct oracle_charset {
    int id;                  // Oracle's character-set id
    const char* name;        // Oracle's name
    const char* iconv_name;  // the C library's name of the same encoding
    int code;                // CS_SJIS to CS_UTF16, or CS_ORACLE + id
    charset_layout layout;
    int max_char_bytes;      // bytes of the widest character
};

// Every set, in the order of their ids.
std::span<const oracle_charset> qln_charset_table();

// The set with that Oracle id, or nullptr.
const oracle_charset* qln_charset_by_id(int id);

// The set with that Oracle name (exact, case-sensitive), or nullptr.
const oracle_charset* qln_charset_by_name(std::string_view name);

// The set a character-set code stands for (for CS_SJIS to CS_UTF16 the first Oracle set
// with that code), or nullptr for CS_JIS, CS_OTHER, CS_UNKNOWN and unknown codes.
const oracle_charset* qln_charset_by_code(int code);

// True for the sets whose bytes below 0x80 are ASCII characters and never part of a longer
// character (Shift-JIS, EUC-JP, UTF-8 and every set of the table but UTF-16): text without
// a byte from 0x80 up reads the same in all of them. False for JIS, UTF-16, CS_OTHER and
// unknown codes.
bool qln_charset_ascii_compatible(int code);

// True for the layouts whose characters may take more than one byte and that the
// Japanese and Unicode routes do not handle.
inline bool is_east_asian_layout(charset_layout l) { return l > charset_layout::single_byte; }
