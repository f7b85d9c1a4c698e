// Character values as SQL string literals of each target database.
#pragma once

#include <string>

// Escapes the text in place for the dialect (SQL_ORACLE, SQL_POSTGRESQL, SQL_MYSQL):
// single quotes doubled everywhere; PostgreSQL E'' strings and MySQL also double the
// backslash and write tab, LF and CR as \t, \n and \r; MySQL writes the double quote as
// \" and NUL as \0. Oracle takes line breaks and NUL out of the literal as
// '||CHR(n)||' and cuts a literal longer than 4000 bytes into pieces joined by ||.
// Characters of the text's character set are stepped over whole, so the second byte
// of a double-byte character (Shift-JIS 0x5C) is never escaped.
void sql_escape_text(int dialect, int charset, std::string& text);

// Appends the quoted literal of an escaped text: E'...' for PostgreSQL, '...' otherwise.
void sql_append_quoted(int dialect, const std::string& escaped, std::string& out);
