/*
 * Words the damage reports: one error line naming the tables after a run, and the marks and
 * closing line of a listing.
 */
#include "core/damaged_tables.h"

#include <cstdio>
#include <cstring>

int damaged_tables_message(const option* opt, const std::vector<std::string>& tables)
{
    if (tables.empty()) return RTN_OK;
    std::string names;
    for (const std::string& t : tables) {
        // The message has a fixed size: what does not fit is counted, not dropped silently.
        if (names.size() + t.size() + 64 > MESSAGE_SIZE / 2) {
            // With a limit of 2002, a 10-byte name still fits after 1928 bytes of names but not
            // after 1929. The count in the message comes from tables.size(), so it includes the
            // names left out.
            names += " ...";
            break;
        }
        names += (names.empty() ? "(" : " (") + t + ")";
    }
    char line[MESSAGE_SIZE];
    std::snprintf(line, sizeof line, "ERROR: 行データを最後まで読めなかったテーブルがあります。(%d) テーブル名: %s",
                  static_cast<int>(tables.size()), names.c_str());
    // Appending starts at the existing terminator, and a line too long for the remaining room is
    // cut.
    size_t used = std::strlen(opt->out->message);
    std::snprintf(opt->out->message + used, MESSAGE_SIZE - used, "%s%s", used > 0 ? "\n" : "", line);
    return RTN_ERROR;
}

const char* listing_damage_mark(const catalogue_entry& entry)
{
    return entry.damaged ? " (破損)" : "";
}

std::string listing_last_line(const catalogue* cat, const char* kind_word, bool damaged)
{
    // One damaged entry is enough to change the closing line, yet damaged entries still count in
    // the number shown.
    for (int i = 0; i < cat->entry_ct; ++i) damaged = damaged || cat->entries[i].damaged;
    char line[256];
    if (damaged) {
        std::snprintf(line, sizeof line, "\n読み込みエラー 抽出可能%s数=%d\n", kind_word, cat->entry_ct);
    } else {
        std::snprintf(line, sizeof line, "\n正常終了 抽出可能%s数=%d\n", kind_word, cat->entry_ct);
    }
    return line;
}
