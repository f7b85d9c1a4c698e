// Converting a dump, damaged or whole, with every table to its own file, and comparing
// what came out: shared by the damage tests.
#pragma once

#include <map>
#include <string>

struct conversion {
    int status = -1;  // exit status, or 128 + signal; 124 when it hung
    std::map<std::string, long long> tables;  // output file -> records
    std::string err;  // what the converter said on standard error
};

// Converts every table of `dump` (ALL=Y, no header line, UTF-8) into a fresh folder under
// `work`, killing a run that hangs.
conversion convert_all(const std::string& dump, const std::string& work);

// What came out short of the whole dump's conversion, or "" when nothing did:
// " FILE (missing)" or " FILE (N of M)" for each such table file.
std::string short_tables(const conversion& whole, const conversion& damaged);

// The tables the converter named as not read whole, as it wrote them: "(A.X) (A.Y)";
// "" when it named none.
std::string named_damaged(const conversion& c);
