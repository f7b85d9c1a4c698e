// 16-bit code units to the output character sets: UTF-8 and UTF-16 exactly, Shift-JIS
// (code page 932), EUC-JP and JIS where the character exists there, else '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends the units encoded in `to` (CS_JIS, CS_SJIS, CS_EUC, CS_UTF8 or CS_UTF16; any
// other code is taken as CS_UTF8). Each character replaced adds 1 to *replaced.
void units_to_charset(int to, std::u16string_view units, std::string& out, size_t* replaced);
