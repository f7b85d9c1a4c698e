/*
 * Works on byte positions in the caller's text and builds no tree. A caller finds a start tag,
 * asks where that tag ends, and passes the slice between the two positions to the attribute
 * functions, which share one private search. Attribute values then go through the unescaping,
 * which decodes references and writes their code points as UTF-8. No state is kept between calls,
 * and a failed search comes back as npos or false.
 */
#include "workbook/xml_scan.h"

#include <cstdlib>
#include <cstring>

namespace {

bool name_end(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

void append_utf8(std::string& out, unsigned long cp)
{
    // Zero, surrogate halves and values above 0x10FFFF append nothing, so a reference to one of
    // them vanishes from the result.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // 0x20AC lands here and becomes E2 82 AC: its top 4 bits, then 6, then 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The entity at `pos` ("&...;"): its length and code point, or 0.
size_t entity(std::string_view text, size_t pos, unsigned long& cp)
{
    static const struct {
        const char* name;
        unsigned long cp;
    } names[] = {{"lt", '<'},       {"gt", '>'},       {"amp", '&'},      {"quot", '"'},     {"apos", '\''},
                 {"yen", 0xA5},     {"reg", 0xAE},     {"copy", 0xA9},    {"nbsp", 0xA0},    {"ensp", 0x2002},
                 {"emsp", 0x2003},  {"equiv", 0x2261}, {"tilde", 0x2DC},  {"trade", 0x2122}, {"middot", 0xB7},
                 {"thinsp", 0x2009}, {"clubs", 0x2663}, {"diams", 0x2666}, {"spades", 0x2660}, {"hearts", 0x2665}};
    size_t semi = text.find(';', pos);
    // A semicolon further off than 12 bytes is taken as unrelated, and the ampersand stays
    // ordinary text.
    if (semi == std::string_view::npos || semi - pos > 12) {
        return 0;
    }
    std::string_view body = text.substr(pos + 1, semi - pos - 1);
    if (body.size() > 1 && body[0] == '#') {
        bool hex = body[1] == 'x' || body[1] == 'X';
        std::string digits(body.substr(hex ? 2 : 1));
        // Checked before strtoul, which would also take a sign or leading blanks: "&#-5;" and
        // "&#x;" are refused here.
        if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
            return 0;
        }
        // A number too large for Unicode still counts as a reference with its full length;
        // append_utf8 then drops it.
        cp = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
        return semi - pos + 1;
    }
    for (const auto& n : names) {
        if (body == n.name) {
            cp = n.cp;
            return semi - pos + 1;
        }
    }
    return 0;
}

}  // namespace

size_t bkt_xml_find(std::string_view xml, std::string_view name, size_t pos)
{
    while (pos < xml.size()) {
        size_t lt = xml.find('<', pos);
        if (lt == std::string_view::npos) {
            return std::string_view::npos;
        }
        size_t after = lt + 1 + name.size();
        // The character after the name must end it, so a search for "c" passes over "<col". End
        // tags fail the comparison on their slash, and a tag cut off right after its name is not
        // found.
        if (after < xml.size() && xml.compare(lt + 1, name.size(), name) == 0 && name_end(xml[after])) {
            return lt;
        }
        pos = lt + 1;
    }
    return std::string_view::npos;
}

size_t bkt_xml_tag_end(std::string_view xml, size_t pos)
{
    // Holds the quote character that is open, or 0. A ">" inside a value is skipped: for <a
    // t="x>y"> the result is 11, not 8.
    char quote = 0;
    for (size_t i = pos; i < xml.size(); ++i) {
        char c = xml[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

bool bkt_xml_empty_tag(std::string_view xml, size_t end)
{
    // Expects a position returned by bkt_xml_tag_end, with npos already ruled out, because it is
    // used as an index. For "<a/>" it is 4 and the slash sits at 2.
    return end >= 2 && xml[end - 2] == '/';
}

// Where the attribute's name starts inside the tag, and where its quoted value is.
static bool find_attribute(std::string_view tag, std::string_view name, size_t& start, size_t& open, size_t& close)
{
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        size_t after = pos + name.size();
        // Without a blank on the left, a search for "id" would match the tail of "r:id".
        bool left = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r' || tag[pos - 1] == '\n');
        size_t eq = after;
        while (eq < tag.size() && (tag[eq] == ' ' || tag[eq] == '\t' || tag[eq] == '\r' || tag[eq] == '\n')) ++eq;
        if (left && eq < tag.size() && tag[eq] == '=') {
            size_t q = eq + 1;
            while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\t' || tag[q] == '\r' || tag[q] == '\n')) ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                size_t end = tag.find(tag[q], q + 1);
                if (end == std::string_view::npos) {
                    return false;
                }
                // `open` and `close` are the quotes themselves: in <c r="A1"> the name "r" gives
                // 3, 5 and 8.
                start = pos;
                open = q;
                close = end;
                return true;
            }
        }
        pos = after;
    }
    return false;
}

bool bkt_xml_attribute(std::string_view tag, std::string_view name, std::string& value)
{
    size_t start, open, close;
    if (!find_attribute(tag, name, start, open, close)) {
        return false;
    }
    value = bkt_xml_unescape(tag.substr(open + 1, close - open - 1));
    return true;
}

std::string bkt_xml_without_attribute(std::string_view tag, std::string_view name)
{
    size_t start, open, close;
    if (!find_attribute(tag, name, start, open, close)) {
        return std::string(tag);
    }
    // The blanks before the name go too, so <c r="A1" s="2"> without "r" becomes <c s="2">.
    while (start > 0 && (tag[start - 1] == ' ' || tag[start - 1] == '\t' || tag[start - 1] == '\r' || tag[start - 1] == '\n')) {
        --start;
    }
    return std::string(tag.substr(0, start)) + std::string(tag.substr(close + 1));
}

std::string bkt_xml_unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long cp = 0;
        size_t n;
        if (text[i] == '&' && (n = entity(text, i, cp)) > 0) {
            append_utf8(out, cp);
            // Decoded output is not scanned again, so "&amp;lt;" yields "&lt;" and not "<".
            i += n - 1;
        } else if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
                   std::string(text.substr(i + 2, 4)).find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            append_utf8(out, std::strtoul(std::string(text.substr(i + 2, 4)).c_str(), nullptr, 16));
            // The closing underscore is consumed with the escape, so it cannot open another:
            // "_x005F_x0041_" gives the literal text "_x0041_".
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}
