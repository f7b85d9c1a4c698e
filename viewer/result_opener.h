// Opens a written workbook or CSV file with the desktop's program for it, without
// waiting. QLV_OPENER, when set, names a command to run on the file instead.
#pragma once

#include <string>

// `path` is the file-system path. False when nothing could be started.
bool open_result(const std::string& path);
