/*
 * Holds the text rules the rest of the library relies on: text is UTF-8 inside and is converted at
 * the edges, to the caller's character set or to Shift-JIS for the message log. Failures are
 * reported through bkt_fail, which fills the log and hands back the result, so a caller can log
 * and return in one statement. The UTF-8 helpers work on lead bytes alone, except the validity
 * check, which looks at every byte.
 */
#include "workbook/book_text.h"

#include "core/codes.h"
#include "core/console_text.h"
#include "values/charset_convert.h"
#include "workbook/book_model.h"
#include "workbook/text/boks_messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>

std::string bkt_to_utf8(int charset, std::string_view text)
{
    std::string out(text);
    qln_convert_charset(charset, CS_UTF8, out);
    return out;
}

std::string bkt_from_utf8(int charset, std::string_view text)
{
    std::string out(text);
    qln_convert_charset(CS_UTF8, charset, out);
    return out;
}

int bkt_fail(XLS_BOOK* book, int result, int number, std::initializer_list<std::string_view> args)
{
    const char* format = bkt_message_format(number);
    std::string message;
    auto arg = args.begin();
    for (const char* p = format; *p != '\0'; ++p) {
        // A placeholder without an argument left is dropped from the message, and arguments beyond
        // the last placeholder are ignored. Any other percent sign is copied as it stands.
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            if (arg != args.end()) {
                // Arguments are UTF-8 inside the library; the log holds Shift-JIS.
                message += p[1] == 's' ? utf8_to_sjis(*arg) : std::string(*arg);
                ++arg;
            }
            ++p;
            continue;
        }
        message.push_back(*p);
    }
    // A message longer than the log field is cut by bytes, with one kept for the terminator.
    size_t n = std::min(message.size(), sizeof book->log.error_info - 1);
    std::memcpy(book->log.error_info, message.data(), n);
    book->log.error_info[n] = '\0';
    book->log.error_code = result;
    return result;
}

int bkt_fail_internal(XLS_BOOK* book, int result, std::string_view step)
{
    return bkt_fail(book, result, 3600, {step});
}

bool bkt_same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only a pair of ASCII bytes is folded. Bytes of multibyte characters must be identical,
        // so tolower never changes part of a Japanese keyword.
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y)) {
                return false;
            }
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

bool bkt_strip_quotes(std::string& text)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
        return true;
    }
    return false;
}

int bkt_utf8_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    // Continuation bytes and leads above 0xF7 count as one byte. The result is therefore never 0,
    // and loops that step by it always move forward, even through malformed text.
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

bool bkt_utf8_valid(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // Tested before the second byte is read, so a character cut off at the end of the text is
        // refused without reading past it.
        if (n == 0 || i + n > text.size()) {
            return false;
        }
        auto second = static_cast<unsigned char>(text[i + 1]);
        // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
        unsigned char low = (c == 0xE0) ? 0xA0 : (c == 0xF0) ? 0x90 : 0x80;
        unsigned char high = (c == 0xED) ? 0x9F : (c == 0xF4) ? 0x8F : 0xBF;
        if (second < low || second > high) {
            return false;
        }
        for (int k = 2; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

size_t bkt_utf8_chars(std::string_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += bkt_utf8_length(static_cast<unsigned char>(text[i]))) {
        ++count;
    }
    return count;
}

std::string bkt_upper_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

void bkt_split_word(std::string_view text, std::string& word, std::string& rest)
{
    // "MODE  A B" gives the word "MODE" and the rest "A B". A text that starts with a blank gives
    // an empty word.
    size_t blank = text.find(' ');
    word = std::string(text.substr(0, blank));
    size_t start = blank == std::string_view::npos ? std::string_view::npos : text.find_first_not_of(' ', blank);
    rest = start == std::string_view::npos ? "" : std::string(text.substr(start));
}
