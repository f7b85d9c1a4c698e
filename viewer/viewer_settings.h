// The viewer's settings: its defaults of the options record and the settings file
// Quillon.ini in the user's configuration folder.
#pragma once

#include <string>

#include "core/records.h"

// Sets the viewer's defaults over the console converter's (option_setup first).
void viewer_defaults(option* opt);

// $XDG_CONFIG_HOME/Quillon/Quillon.ini, else ~/.config/Quillon/Quillon.ini.
std::string settings_path();

// Applies the defaults, then every key the file at `path` holds. A missing or unreadable
// file leaves the defaults; the row limit always starts unlimited.
void settings_read(option* opt, const std::string& path);

// The file's bytes for the options: the ten keys, sorted, in section Quillon.
std::string settings_file_text(const option* opt);

// Writes the file, making its folder when needed: RTN_OK, RTN_OPEN or RTN_WRITE.
int settings_write(const option* opt, const std::string& path);
