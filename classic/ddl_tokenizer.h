// Tokenizer for the SQL statements of a classic dump (CREATE TABLE, INSERT INTO,
// CONNECT). Multibyte characters of the statement's character set stay whole.
#pragma once

#include <string>

enum {
    DDL_TOKEN_WORD = 0,
    DDL_TOKEN_LITERAL = 2,
    DDL_TOKEN_BIND = 3,
    DDL_TOKEN_OPERATOR = 4,
    DDL_TOKEN_COMMA = 1000,
    DDL_TOKEN_OPEN = 1001,
    DDL_TOKEN_CLOSE = 1002,
};

constexpr int DDL_TOKEN_MAX = 4000;

// Takes the next token of text[0, len) from *pos on. Punctuation tokens have empty text.
// Returns 0 with a token; nonzero at the end of the text or for a token over
// DDL_TOKEN_MAX bytes. *pos moves past the token; *depth follows the parentheses.
int ddl_next_token(int charset, const char* text, int len, int* pos, std::string* token,
                   int* kind, int* depth);

// Removes one pair of enclosing double quotes.
std::string ddl_unquote(const std::string& token);
