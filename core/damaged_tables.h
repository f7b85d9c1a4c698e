// Tables a reader could not read whole. The rows before the damage are written and the
// other tables go on; the run then fails with one message that names them all.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"

// Adds the line naming `tables` (Shift-JIS) to opt->out->message, below a message already
// there. Returns RTN_ERROR; RTN_OK when `tables` is empty.
int damaged_tables_message(const option* opt, const std::vector<std::string>& tables);

// Listings: the mark behind a damaged entry's line (empty for a sound one), and the
// closing line, which says "正常終了" only when no entry is damaged and `damaged` (damage
// the catalogue does not show) is false.
const char* listing_damage_mark(const catalogue_entry& entry);
std::string listing_last_line(const catalogue* cat, const char* kind_word, bool damaged = false);
