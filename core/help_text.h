// The console converter's help text (the viewer carries a variant with every output format).
#pragma once

#include <string>

enum help_variant {
    HELP_CONSOLE = 0,
    HELP_VIEWER = 1,
};

// The whole help text in Shift-JIS, for the given release number.
std::string help_text(const char* release, help_variant variant);
