// Quoted text: removing enclosing quotes, upper-casing outside quoted strings.
#pragma once

#include <string>

// A text of two bytes or more that begins and ends with a double quote loses both; 1 is
// returned then, else 0.
int qln_strip_double_quotes(std::string& text);

// The same for single quotes; always returns 0.
int qln_strip_single_quotes(std::string& text);

// Turns a-z into A-Z except inside '...' strings (where '' stands for one quote), inside
// "..." strings and in multibyte characters of the code's character set. Returns -1 when
// a quoted string is not closed (the text before it is converted), else 0.
int qln_upper_outside_quotes(int code, std::string& text);
