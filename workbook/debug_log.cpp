/*
 * Appends time-stamped lines to a log in the temporary folder while a switch file stands there.
 * bkt_debug_probe looks for the switch and keeps the answer in debug_on, which bkt_debug_line
 * tests before doing any work, so nothing is logged until a probe has found the file.
 */
#include "workbook/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {
// Process-wide, like the scratch buffer of the lines: books are used from one thread.
bool debug_on = false;
}  // namespace

std::string bkt_local_time_text()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

const char* bkt_temp_root()
{
    // An empty TEMP counts as unset.
    const char* temp = std::getenv("TEMP");
    return temp != nullptr && *temp != '\0' ? temp : "/tmp";
}

void bkt_debug_probe()
{
    std::string path = std::string(bkt_temp_root()) + "/BKTswitch.txt";
    struct stat st;
    // Existence is enough, and a later probe can turn the log off again.
    debug_on = ::stat(path.c_str(), &st) == 0;
}

bool bkt_debug_enabled() { return debug_on; }

void bkt_debug_line(XLS_BOOK* book, const char* message)
{
    if (!debug_on) {
        return;
    }
    std::string path = std::string(bkt_temp_root()) + "/BKTdebug.log";
    FILE* fp = std::fopen(path.c_str(), "ab");
    if (fp == nullptr) {
        return;
    }
    std::string stamp = bkt_local_time_text();
    std::string text(message != nullptr ? message : "");
    // Cuts by bytes, so a multibyte character may be split.
    if (text.size() > 4000) {
        text.resize(4000);
    }
    if (book != nullptr) {
        std::fprintf(fp, "%s mode=%d sign=[%.15s] term=[%.15s] %s\n", stamp.c_str(), book->mode, book->sign, book->term,
                     text.c_str());
    } else {
        std::fprintf(fp, "%s %s\n", stamp.c_str(), text.c_str());
    }
    std::fclose(fp);
}
