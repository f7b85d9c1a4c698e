// Tokens of property and option strings: blanks separate, "=" stands alone, quoted
// tokens keep their quotes.
#pragma once

#include <string>
#include <string_view>

enum bkt_token_kind {
    TOKEN_OPTION,   // option strings: a quote runs to the next quote
    TOKEN_KEYWORD,  // item names of property strings
    TOKEN_VALUE,    // values of property strings: a quote ends before a blank or the end
};

struct bkt_tokens {
    std::string_view text;
    size_t pos = 0;
};

// Reads the next token into `out`: 0, 1403 at the end of the text, -9 when the token
// is longer than its kind allows (4000 bytes for keywords, 65536 for values).
int bkt_next_token(bkt_tokens& tokens, bkt_token_kind kind, std::string& out);

// One option item "KEYWORD = value" of an option string: 0, 1403 at the end, -3 when the
// "=" is missing (the keyword is then in `keyword`), -9 for an oversized token.
int bkt_next_option(bkt_tokens& tokens, std::string& keyword, std::string& value);
