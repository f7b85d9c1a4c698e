#include "workbook/package_writer.h"

#include <cctype>

namespace {

// "_x" + four hex digits + "_" would be read back as an escaped character.
bool starts_escape_form(std::string_view text, size_t i)
{
    if (i + 7 > text.size() || text[i + 1] != 'x' || text[i + 6] != '_') {
        return false;
    }
    for (size_t k = i + 2; k < i + 6; ++k) {
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void bkt_xml_escape_append(std::string& out, std::string_view text, int mode)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\t': out += "&#x9;"; break;
        case '\n': out += mode == 2 ? "\n" : "&#xA;"; break;
        // A raw CR would be read back as part of a line end and lost: it is always a reference.
        case '\r': out += "&#xD;"; break;
        case '\x0B': out += '\n'; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '_':
            if (starts_escape_form(text, i)) {
                out += "_x005F";
            }
            out += c;
            break;
        default:
            // Other control characters are not allowed in XML 1.0 at all.
            if (static_cast<unsigned char>(c) < 0x20) {
                break;
            }
            out += c;
        }
    }
}

std::string bkt_xml_escape(std::string_view text, int mode)
{
    std::string out;
    out.reserve(text.size() + 16);
    bkt_xml_escape_append(out, text, mode);
    return out;
}
