// Names taken from a dump: shown in Shift-JIS, compared in the dump's character set,
// and turned into file names that stay inside the chosen folder.
#pragma once

#include <string>
#include <string_view>

#include "values/file_names.h"

// Name in the dump's character set to Shift-JIS (carrying what code page 932 lacks,
// values/charset_display.h).
std::string classic_name_to_sjis(int charset, std::string_view name);

// Shift-JIS name to the dump's character set.
std::string classic_name_from_sjis(int charset, std::string_view name);

// Compares two names without regard to ASCII case.
bool names_equal_nocase(std::string_view a, std::string_view b);
