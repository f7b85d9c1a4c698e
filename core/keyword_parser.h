// The console converter's KEYWORD=value parser. The viewer runs the same parser quietly.
#pragma once

#include <cstdio>
#include <string>

#include "core/records.h"

// Result of keywords_parse when HELP was given: the caller prints the help and ends with 0.
constexpr int KEYWORDS_HELP = 2;

enum keyword_voice {
    KEYWORDS_LOUD = 0,   // parser messages go to standard error (console converter)
    KEYWORDS_QUIET = 1,  // no messages, codes only (viewer)
};

// Parses argv[1..argc-1] into `opt`. Returns RTN_OK, KEYWORDS_HELP, RTN_INVALID or
// RTN_OVERFLOW. Messages go straight to `err` (the option's message stays empty).
int keywords_parse(option* opt, int argc, const char* const* argv, keyword_voice voice, FILE* err);

// Applies one keyword whose value is taken as data: nothing in it is cut or unquoted, so
// a path holding blanks, "=" or quotes arrives whole (the viewer's dropped file). Returns
// what keywords_parse returns for that keyword; RTN_INVALID for an unknown keyword.
int keyword_apply(option* opt, const char* keyword, const std::string& value, keyword_voice voice, FILE* err);

// Decimal integer as the keywords read it: blanks, a sign, then digits up to the first
// other character; no digits read as 0. Saturates instead of overflowing.
long long keyword_number(const char* text);
