// Moves the settings between the options record and the main window's controls.
#pragma once

#include "core/records.h"
#include "viewer/window_spec.h"

// Fills the three drop-down lists with their items.
void fill_lists(const WindowSpec* spec);

// Sets the radios, check boxes and lists from the options (check box 705 starts off).
void settings_to_controls(const option* opt, const WindowSpec* spec);

// Reads the radios, check boxes and lists into the options.
void controls_to_settings(const WindowSpec* spec, option* opt);
