// One run of the readers for the window: the dropped file as FILE, identification, the
// outputs beside the dump, the reader in a worker thread while the window goes on, and
// the boxes that end it.
#pragma once

#include <string>

#include "viewer/viewer_session.h"

// Takes the dropped file (its file-system path) as the run's FILE through the keyword
// parser, as data. Returns RTN_OK, or a failure code after its box.
int apply_dump_file(viewer_session& s, const std::string& path);

// Runs the readers over the options as they stand: listing (out_mode 3) quietly into the
// catalogue, exports into the output folder. Returns 0, RTN_NOTFOUND (ended with a
// warning), or a failure code; every outcome but success and listing has shown its box.
int export_run(viewer_session& s);

// The folder outputs go to: the dump's own when it can be written, else the home folder.
// Empty, with the folder tried in *tried, when neither can be written.
std::string output_folder(const std::string& dump_path, std::string* tried);
