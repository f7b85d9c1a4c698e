/*
 * Cuts a text into tokens, one for each call of tokenizer_next: a lone "=", a quoted run or a
 * plain run. tokenizer_start must come first; it keeps only a pointer, so the text has to outlive
 * the tokenizer.
 */
#include "core/keyword_tokenizer.h"

#include "core/codes.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_quote(char c) { return c == '"' || c == '\''; }

size_t char_length(const keyword_tokenizer* tk, size_t i)
{
    return tk->sjis ? sjis_char_length(tk->text, tk->length, i) : 1;
}

}  // namespace

size_t sjis_char_length(const char* text, size_t length, size_t i)
{
    // A lead byte at the very end counts as one byte, so callers never step past the text.
    if (sjis_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < length) return 2;
    return 1;
}

void tokenizer_start(keyword_tokenizer* tk, const char* text, size_t length, bool sjis)
{
    tk->text = text;
    tk->length = length;
    tk->pos = 0;
    tk->ended = false;
    tk->sjis = sjis;
}

int tokenizer_next(keyword_tokenizer* tk, std::string* token)
{
    token->clear();
    const char* t = tk->text;
    size_t& i = tk->pos;
    while (!tk->ended && i < tk->length && is_separator(t[i])) ++i;
    if (tk->ended || i >= tk->length) return RTN_NOTFOUND;

    if (t[i] == '=') {
        token->push_back('=');
        ++i;
        return RTN_OK;
    }
    if (is_quote(t[i])) {
        // A quoted token keeps both quotes; an unclosed one runs to the end of the text.
        char quote = t[i];
        token->push_back(t[i++]);
        while (i < tk->length) {
            size_t n = char_length(tk, i);
            token->append(t + i, n);
            i += n;
            // Only a one-byte character can close the run.
            if (n == 1 && token->back() == quote) break;
        }
    } else {
        // A quote also ends a plain token: ab"c d" gives ab, then "c d".
        while (i < tk->length && !is_separator(t[i]) && t[i] != '=' && !is_quote(t[i])) {
            size_t n = char_length(tk, i);
            token->append(t + i, n);
            i += n;
        }
    }
    // 4000 bytes, quotes included, still pass. Beyond that the rest of the text is dropped, and
    // the caller sees an ordinary end.
    if (token->size() > KEYWORD_TOKEN_LIMIT) {
        tk->ended = true;
        token->clear();
        return RTN_NOTFOUND;
    }
    return RTN_OK;
}
