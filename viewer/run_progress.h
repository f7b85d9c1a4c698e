// The progress report the readers make while they read the dump: it moves the window's
// progress bar and tells the reader whether the user has asked the run to stop.
#pragma once

#include <cstdint>

#include "core/records.h"

class QProgressBar;
struct viewer_session;

// Binds the report to the run about to start (the readers run in another thread; the
// bar is moved through the window's event queue). Until the run is detached, the window
// also follows the dump offset the readers publish as they read (core/run_progress.h).
void progress_attach(viewer_session* session, QProgressBar* bar);
void progress_detach();

// Called by the readers with the bytes read so far. The bar moves only when the whole
// percentage grows, so a report per block or per chunk costs next to nothing.
// Returns non-zero when the run is to stop.
int viewer_progress(option* opt, int64_t bytes_read);
