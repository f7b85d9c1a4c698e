// The viewer's main window as data, and the ids of its controls and commands.
#pragma once

#include "viewer/window_tables.h"

enum main_window_id {
    ID_CANCEL = 501,
    ID_FIRST_TABLE = 602,
    ID_CHOOSE_TABLE = 603,
    ID_ALL_TABLES = 604,
    ID_EXCEL = 612,
    ID_CSV = 613,
    ID_THUMBNAIL = 701,
    ID_HEADER_ROW = 702,
    ID_TYPE_ROW = 703,
    ID_OPEN_RESULT = 704,
    ID_ALL_UNLIMITED = 705,
    ID_THUMBNAIL_SIZE = 801,
    ID_ROW_LIMIT = 802,
    ID_DATE_FORMAT = 803,
    ID_HINT = 901,
    ID_PROGRESS = 1101,
};

enum main_window_command {
    CMD_EXIT = 201,
    CMD_DEFINITIONS = 202,
    CMD_ABOUT = 203,
};

constexpr int ICON_QUILLON = 100;
constexpr int BITMAP_BANNER = 101;

// Fills `form` with the main window, registers its menu, accelerators and pictures.
// The window procedure is left for the caller.
void main_window_tables(WindowSpec* form);
