// The console converter's KEYWORD=value parser. The viewer runs the same parser quietly.
#pragma once

#include <cstdio>
#include <string>

#include "core/records.h"

// Results of keywords_parse when HELP (or --help, -h) or --version was given: the caller
// prints the help or its version line and ends with 0.
constexpr int KEYWORDS_HELP = 2;
constexpr int KEYWORDS_VERSION = 3;

enum keyword_voice {
    KEYWORDS_LOUD = 0,   // parser messages go to standard error (console converter)
    KEYWORDS_QUIET = 1,  // no messages, codes only (viewer)
};

// Parses argv[1..argc-1] into `opt`. Returns RTN_OK, KEYWORDS_HELP, KEYWORDS_VERSION,
// RTN_INVALID or RTN_OVERFLOW. Messages go straight to `err` (the option's message stays
// empty).
//
// Each argument that reads KEYWORD=value is one pair, split at its first "=", its value
// kept whole (blanks around it dropped, one pair of enclosing quotes removed). Other
// arguments are cut into tokens, so that "FILE = x", "FILE" "=" "x" and several pairs in
// one argument still work; an argument that follows a lone "=" is again a whole value.
// Paths (FILE, OUT_FILE and the LOB file keywords) are kept as the bytes given; names
// compared with the dump's (TABLE, OWNER, PARTITION, the LOB columns) and NEWLINE_CHAR are
// taken to Shift-JIS from a console that types UTF-8.
int keywords_parse(option* opt, int argc, const char* const* argv, keyword_voice voice, FILE* err);

// Applies one keyword whose value is taken as data: nothing in it is cut or unquoted, so
// a path holding blanks, "=" or quotes arrives whole (the viewer's dropped file). Returns
// what keywords_parse returns for that keyword; RTN_INVALID for an unknown keyword.
int keyword_apply(option* opt, const char* keyword, const std::string& value, keyword_voice voice, FILE* err);

// The values a keyword takes, as "A|B|C" (yes/no keywords: "Y|YES|N|NO"), or nullptr for
// a keyword that takes any value. The help text lists them from here.
const char* keyword_values(const char* keyword);

// Decimal integer as the keywords read it: blanks, a sign, then digits up to the first
// other character; no digits read as 0. Saturates instead of overflowing.
long long keyword_number(const char* text);
