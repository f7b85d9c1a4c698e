/*
 * Cuts SQL text into tokens, one per call, while the caller holds the position and the parenthesis
 * depth between calls. The first byte of a token picks its kind, and a helper then finds the
 * offset just past its end. Words and quoted runs are walked by whole characters of the character
 * set, so the later bytes of a multibyte character are not taken for punctuation.
 */
#include "classic/ddl_tokenizer.h"

#include <cstring>

#include "values/charset_lead.h"

namespace {

bool is_separator(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';';
}

bool is_operator(unsigned char c)
{
    // strchr also finds the zero that ends its string, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr("*+/=-<>!^|", c) != nullptr;
}

bool is_word_end(unsigned char c)
{
    return is_separator(c) || is_operator(c) || c == '(' || c == ')' || c == ',' || c == '"' ||
           c == '\'' || c == ':';
}

// Bytes of the character that starts at p, never beyond the end.
int char_bytes(int charset, const char* text, int len, int p)
{
    size_t n = qln_char_size(charset, std::string_view(text, static_cast<size_t>(len)),
                             static_cast<size_t>(p));
    // At least 1, so that the loops below move on even when the size comes back as 0.
    return n == 0 ? 1 : static_cast<int>(n);
}

// A quoted run up to the closing quote; doubled quotes stay inside for literals.
int take_quoted(int charset, const char* text, int len, int p, char quote, bool doubled)
{
    int q = p + 1;
    while (q < len) {
        if (text[q] == quote) {
            // In 'it''s' the pair in the middle is stepped over as one, and the last quote ends
            // the literal.
            if (doubled && q + 1 < len && text[q + 1] == quote) {
                q += 2;
                continue;
            }
            return q + 1;
        }
        q += char_bytes(charset, text, len, q);
    }
    // Without a closing quote the token takes the rest of the text.
    return len;
}

int take_word(int charset, const char* text, int len, int p)
{
    int q = p;
    // In Shift-JIS a second byte may be 0x7C, the code of '|', which a walk by bytes would take
    // for an operator.
    while (q < len && !is_word_end(static_cast<unsigned char>(text[q]))) {
        q += char_bytes(charset, text, len, q);
    }
    return q;
}

int take_operator(const char* text, int len, int p)
{
    static const char* const compound[] = {"<=", ">=", "!=", "<>", "||", "^=", "**"};
    if (p + 1 < len) {
        // Pairs are tried first, or "<=" would come out as two tokens.
        for (const char* c : compound) {
            if (text[p] == c[0] && text[p + 1] == c[1]) {
                return p + 2;
            }
        }
    }
    return p + 1;
}

}  // namespace

int ddl_next_token(int charset, const char* text, int len, int* pos, std::string* token,
                   int* kind, int* depth)
{
    int p = *pos;
    while (p < len && is_separator(static_cast<unsigned char>(text[p]))) {
        ++p;
    }
    token->clear();
    // A zero byte ends the text only where a token would start.
    if (p >= len || text[p] == '\0') {
        *pos = p;
        return 1;
    }
    char c = text[p];
    int end = p + 1;
    if (c == '(' || c == ')' || c == ',') {
        *kind = c == '(' ? DDL_TOKEN_OPEN : c == ')' ? DDL_TOKEN_CLOSE : DDL_TOKEN_COMMA;
        *depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        *pos = end;
        return 0;
    }
    if (c == '"') {
        end = take_quoted(charset, text, len, p, '"', false);
        *kind = DDL_TOKEN_WORD;
    } else if (c == '\'') {
        end = take_quoted(charset, text, len, p, '\'', true);
        *kind = DDL_TOKEN_LITERAL;
    } else if (c == ':') {
        end = take_word(charset, text, len, p + 1);
        *kind = DDL_TOKEN_BIND;
    } else if (is_operator(static_cast<unsigned char>(c))) {
        end = take_operator(text, len, p);
        *kind = DDL_TOKEN_OPERATOR;
    } else {
        end = take_word(charset, text, len, p);
        *kind = DDL_TOKEN_WORD;
    }
    // The length includes the quotes. With *pos at the end, the next call finds no token either.
    if (end - p > DDL_TOKEN_MAX) {
        *pos = len;
        return 1;
    }
    token->assign(text + p, static_cast<size_t>(end - p));
    *pos = end;
    return 0;
}

std::string ddl_unquote(const std::string& token)
{
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        return token.substr(1, token.size() - 2);
    }
    return token;
}
