// Cuts KEYWORD=value command texts into tokens. In Shift-JIS text a lead byte takes the
// next byte with it, so a second byte is never taken for "=", a quote or a blank.
// The console converter, the viewer and the masking filter share it.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t KEYWORD_TEXT_LIMIT = 32768;  // joined arguments
constexpr size_t KEYWORD_TOKEN_LIMIT = 4000;  // a longer token ends the text

struct keyword_tokenizer {
    const char* text;
    size_t length;
    size_t pos;
    bool ended;
    bool sjis;  // false for UTF-8 text, whose multibyte characters never hold an ASCII byte
};

// True for the first byte of a two-byte Shift-JIS character.
inline bool sjis_lead_byte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Starts on Shift-JIS text, or on UTF-8 text when `sjis` is false.
void tokenizer_start(keyword_tokenizer* tk, const char* text, size_t length, bool sjis = true);

// Next token into *token: RTN_OK, or RTN_NOTFOUND when no token is left.
int tokenizer_next(keyword_tokenizer* tk, std::string* token);

// Byte length of the character at text[i] (1 or 2), never past `length`.
size_t sjis_char_length(const char* text, size_t length, size_t i);
