// The viewer's start and end: records, settings, the main window.
#pragma once

#include <string>

#include "viewer/viewer_session.h"

// Allocates the options and the catalogue, applies the viewer's defaults and reads the
// settings file. Returns RTN_OK, or RTN_NOMEMORY after its box.
int session_start(viewer_session* s, driver_function drive, const std::string& settings_file);

// Releases the window and the records.
void session_end(viewer_session* s);

// The program: the window over the settings of the user's configuration folder, a dump
// named as the first argument run as if dropped, then the event loop. Returns the exit
// status (0; -1 when memory runs out at start).
int viewer_main(int argc, char** argv, driver_function drive);
