// The library's debug log: on while "BKTswitch.txt" exists in the TEMP folder at the
// latest BOKS_open_book; lines go to "BKTdebug.log" there.
#pragma once

#include "workbook/boks.h"

#include <string>

// Looks for the switch file; called when a book is opened.
void bkt_debug_probe();

// Whether the log is on (lines that cost work to make are made only then).
bool bkt_debug_enabled();

// Appends one line when the log is on.
void bkt_debug_line(XLS_BOOK* book, const char* message);

// The folder named by TEMP, "/tmp" when unset.
const char* bkt_temp_root();

// The local time as "%04d/%02d/%02d %02d:%02d:%02d".
std::string bkt_local_time_text();
