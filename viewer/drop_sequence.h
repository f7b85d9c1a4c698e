// What a dropped dump sets going: the first table, all tables, or the table selection
// dialog and one export per pick until the user cancels; and the table-definition command.
#pragma once

#include <string>

#include "viewer/viewer_session.h"

// Runs the table choice of the window for the dump at `path` (file-system path).
// Does nothing while a run is in progress.
void drop_file(viewer_session& s, const std::string& path);

// The table-definition workbook of a dump asked for in a file dialog.
void table_definitions(viewer_session& s);

// Puts catalogue entry `index` into the options as the run's selection: a table, or a
// partition of the table listed above it.
void select_entry(option* opt, const catalogue* cat, int index);
