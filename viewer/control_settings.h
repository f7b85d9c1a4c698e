// Moves the settings between the options record and the main window's controls.
#pragma once

#include "core/records.h"
#include "viewer/window_tables.h"

// Fills the three drop-down lists with their items.
void fill_lists(const WindowSpec* form);

// Sets the radios, check boxes and lists from the options (check box 705 starts off).
void settings_to_controls(const option* opt, const WindowSpec* form);

// Reads the radios, check boxes and lists into the options.
void controls_to_settings(const WindowSpec* form, option* opt);
