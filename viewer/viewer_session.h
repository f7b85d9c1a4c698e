// What the viewer holds for its whole run: the options and catalogue every export goes
// through, the window, and the state of the run in progress.
#pragma once

#include <atomic>
#include <string>

#include "core/records.h"
#include "viewer/window_tables.h"

// Starts the reader that fits opt->dump_kind (the console converter's run driver).
using driver_function = int (*)(option* opt, catalogue* cat);

struct viewer_session {
    option* opt = nullptr;
    catalogue* cat = nullptr;
    driver_function drive = nullptr;
    std::string settings_file;
    WindowSpec form{};
    // Set while a run is in progress: drops, menu commands and Cancel wait for its end.
    bool busy = false;
    // Asked of the run in progress by closing the window; the readers see it through
    // the progress report, and the run's output is removed.
    std::atomic<bool> stop_requested{false};
    bool close_when_stopped = false;
};
