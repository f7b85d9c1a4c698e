// File names made from names a dump holds.
#include "values/file_names.h"

#include "core/codes.h"
#include "values/charset_convert.h"
#include "values/charset_lead.h"

std::string safe_file_name(int charset, std::string_view name)
{
    std::string text(name);
    qln_convert_charset(charset, CS_UTF8, text);
    size_t i = 0;
    while (i < text.size()) {
        size_t n = qln_char_size(CS_UTF8, text, i);
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes that are no UTF-8 (a dump set without conversion) cannot name a file;
        // control bytes could, but would reach the user's terminal when it is listed.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || (n == 1 && c >= 0x80)) {
            text[i] = '_';
        }
        i += n == 0 ? 1 : n;
    }
    if (text.empty() || text == ".") {
        return "_";
    }
    if (text.compare(0, 2, "..") == 0) {
        text.replace(0, 2, "_");
    }
    return text;
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path.append(name);
    return path;
}
