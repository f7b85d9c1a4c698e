/*
 * Scans from the front, because only steps of whole characters tell a real separator from a
 * trailing byte of the same value.
 */
#include "values/text_path.h"

#include "values/charset_lead.h"

int qln_split_path(int code, std::string& path, std::string& directory)
{
    size_t last = std::string::npos;
    for (size_t pos = 0; pos < path.size();) {
        size_t n = qln_char_size(code, path, pos);
        if (n == 1 && (path[pos] == '/' || path[pos] == '\\')) last = pos;
        pos += n;
    }
    if (last == std::string::npos) return 0;
    // The separator goes to neither part: "/a/b" gives "/a" and "b", while "/b" gives an empty
    // directory.
    directory.assign(path, 0, last);
    path.erase(0, last + 1);
    return 1;
}
