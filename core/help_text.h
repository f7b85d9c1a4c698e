// The console converter's help text (the viewer's parser carries it too).
#pragma once

#include <string>

enum help_variant {
    HELP_CONSOLE = 0,
    HELP_VIEWER = 1,
};

// The whole help text in Shift-JIS, for the given release number. Both variants list
// every output format and keyword the parser takes.
std::string help_text(const char* release, help_variant variant);

// The --version line: "quilcli (Quillon Studio) 4.8.0.0\n".
std::string version_line(const char* program, const char* release);
