/*
 * Cuts property and option strings into tokens, moving the position in bkt_tokens forward so that
 * repeated calls walk through the text. bkt_next_token does the cutting and hands quoted parts to
 * copy_quoted, whose closing rule depends on the token kind. bkt_next_option builds on it, joining
 * a keyword, an equals sign and a value into one item and stripping the quotes of the value.
 */
#include "workbook/property_tokens.h"

#include "workbook/book_model.h"
#include "workbook/book_text.h"

#include <algorithm>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A closing double quote of a value: followed by a blank, a line end or the end.
bool closes_value(std::string_view text, size_t at)
{
    return at + 1 >= text.size() || is_blank(text[at + 1]);
}

// Copies the quoted part that starts at `pos`, quotes included; returns the position after it.
size_t copy_quoted(std::string_view text, size_t pos, bkt_token_kind kind, std::string& out)
{
    char quote = text[pos];
    out.push_back(quote);
    ++pos;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == quote) {
            bool doubled = pos + 1 < text.size() && text[pos + 1] == quote;
            if (quote == '"' && kind == TOKEN_VALUE) {
                // A doubled quote inside a value counts as one quote of the text: "5""x" comes out
                // as "5"x".
                if (doubled && !closes_value(text, pos + 1)) {
                    out.push_back(quote);
                    pos += 2;
                    continue;
                }
                if (doubled) {
                    // ""<end>: one quote of the text and then the closing one.
                    out.push_back(quote);
                    out.push_back(quote);
                    return pos + 2;
                }
                if (closes_value(text, pos)) {
                    out.push_back(quote);
                    return pos + 1;
                }
                // A quote with more text right behind it belongs to the value, so "a"b" stays
                // whole.
                out.push_back(c);
                ++pos;
                continue;
            }
            if (doubled && quote == '\'') {
                out.push_back(quote);
                pos += 2;
                continue;
            }
            out.push_back(quote);
            return pos + 1;
        }
        size_t n = std::min<size_t>(bkt_utf8_length(static_cast<unsigned char>(c)), text.size() - pos);
        out.append(text.data() + pos, n);
        pos += n;
    }
    // An unclosed quote runs to the end of the text and is no error.
    return pos;
}

}  // namespace

int bkt_next_token(bkt_tokens& tokens, bkt_token_kind kind, std::string& out)
{
    std::string_view text = tokens.text;
    size_t pos = tokens.pos;
    out.clear();
    while (pos < text.size() && is_blank(text[pos])) {
        ++pos;
    }
    if (pos >= text.size()) {
        tokens.pos = pos;
        return BKT_END_OF_TEXT;
    }
    if (text[pos] == '=') {
        out.assign(1, '=');
        tokens.pos = pos + 1;
        return 0;
    }
    if (text[pos] == '"') {
        pos = copy_quoted(text, pos, kind, out);
    }
    // The loop goes on after a quoted part, so the item name 'My Sheet'.A1 is one token despite
    // its blank.
    while (pos < text.size() && !is_blank(text[pos]) && text[pos] != '=') {
        // Single quotes enclose sheet names, which only item names carry.
        if (text[pos] == '\'' && kind != TOKEN_VALUE) {
            pos = copy_quoted(text, pos, kind, out);
            continue;
        }
        size_t n = std::min<size_t>(bkt_utf8_length(static_cast<unsigned char>(text[pos])), text.size() - pos);
        out.append(text.data() + pos, n);
        pos += n;
    }
    tokens.pos = pos;
    // Option tokens fall under the keyword limit too, even the values of option items; the quotes
    // count.
    size_t limit = kind == TOKEN_VALUE ? BKT_TOKEN_VALUE : BKT_TOKEN_KEYWORD;
    if (out.size() > limit) {
        return -9;
    }
    return 0;
}

int bkt_next_option(bkt_tokens& tokens, std::string& keyword, std::string& value)
{
    value.clear();
    int rc = bkt_next_token(tokens, TOKEN_KEYWORD, keyword);
    if (rc != 0) {
        return rc;
    }
    std::string equals;
    rc = bkt_next_token(tokens, TOKEN_OPTION, equals);
    if (rc == -9) {
        return rc;
    }
    if (rc != 0 || equals != "=") {
        return -3;
    }
    rc = bkt_next_token(tokens, TOKEN_OPTION, value);
    // A text ending after the equals sign is a valid item with an empty value.
    if (rc == BKT_END_OF_TEXT) {
        return 0;
    }
    if (rc != 0) {
        return rc;
    }
    bkt_strip_quotes(value);
    return 0;
}
