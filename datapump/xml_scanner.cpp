/*
 * Walks a document from one '<' to the next, with `pos` marking how far it has come. Each round of
 * the loop finds a '<', picks the kind of markup from the characters after it, and lets that
 * kind's function report its event and move `pos` on. Open elements are held as pointers into the
 * text, which must therefore stay in place and unchanged until the scan ends. A text that stops in
 * the middle of a tag ends the scan with 0, like a complete one.
 */
#include "datapump/xml_scanner.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/codes.h"

namespace {

struct xml_scanner {
    void* context = nullptr;
    int context_value = 0;
    xml_lookup_fn lookup = nullptr;
    xml_handler_fn handler = nullptr;
    const char* pos = nullptr;
    std::vector<const char*> open;  // where each open element's content begins
    // This buffer and `name` are reused for later elements, so a handler must copy any text it
    // wants to keep after it returns.
    std::string content;
    std::string name;
    int element_id = XML_UNKNOWN_ELEMENT;
    int state = XML_STATE_START;
    bool text_over = false;  // the text ended inside a markup item
};

int text_over(xml_scanner& s)
{
    // The result 0 alone would not stop the loop: `pos` has not moved, and scan would find the
    // same '<' again without end. The flag is what ends it.
    s.text_over = true;
    return 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name of a tag whose text runs from `begin` to the '>' at `end`: up to the
// first blank or '/'.
const char* name_end(const char* begin, const char* end)
{
    const char* p = begin;
    while (p < end && !is_blank(*p) && *p != '/') ++p;
    return p;
}

int report(xml_scanner& s, int event, const std::string& text)
{
    s.lookup(s.name.c_str(), s.context_value, &s.element_id);
    return s.handler(s.context, s.context_value, event, &s.state, s.element_id, text.c_str(), text.size());
}

// "</name>": reports the content of the innermost open element and closes it.
int end_tag(xml_scanner& s, const char* lt)
{
    const char* gt = std::strchr(lt + 2, '>');
    if (gt == nullptr) return text_over(s);
    if (s.open.empty()) return RTN_INVALID;
    const char* stop = name_end(lt + 2, gt);
    // A long name in an end tag is cut, whereas start_tag refuses it.
    if (stop - (lt + 2) > XML_NAME_LEN) stop = lt + 2 + XML_NAME_LEN;
    s.name.assign(lt + 2, stop);
    const char* from = s.open.back();
    // The pointer stands at the first non-blank character after the start tag. For "<A>12</A>"
    // that is '1' and the content is "12"; for "<A><B>1</B></A>" it is '<' and A reports nothing.
    // In "<A></A>" it meets A's own end tag, also giving empty content.
    if (*from == '<') {
        s.content.clear();  // the element had child elements
    } else {
        s.content.assign(from, lt);
    }
    int rc = report(s, XML_EVENT_END, s.content);
    if (rc != 0) return rc;
    // The element is closed after the handler has accepted its end.
    s.open.pop_back();
    s.pos = gt + 1;
    return 0;
}

// "<name ...>" or "<name .../>".
int start_tag(xml_scanner& s, const char* lt)
{
    const char* gt = std::strchr(lt + 1, '>');
    if (gt == nullptr) return text_over(s);
    const char* stop = name_end(lt + 1, gt);
    if (stop - (lt + 1) > XML_NAME_LEN) return RTN_OVERFLOW;
    s.name.assign(lt + 1, stop);
    // A self-closing element is never pushed, so it gets this single event and no end event.
    if (gt > lt + 1 && gt[-1] == '/') {
        int rc = report(s, XML_EVENT_EMPTY, s.name);
        s.pos = gt + 1;
        return rc;
    }
    int rc = report(s, XML_EVENT_START, s.name);
    if (rc != 0) return rc;
    if (static_cast<int>(s.open.size()) >= XML_MAX_DEPTH) return RTN_OVERFLOW;
    // Skipping blanks lets end_tag recognise children that begin on a new line. It also drops the
    // leading blanks of plain text, while trailing ones stay.
    const char* content = gt + 1;
    while (is_blank(*content)) ++content;
    s.open.push_back(content);
    s.pos = content;
    return 0;
}

// Skips past `terminator` found after `from`.
int skip_past(xml_scanner& s, const char* from, const char* terminator)
{
    const char* found = std::strstr(from, terminator);
    if (found == nullptr) return text_over(s);
    s.pos = found + std::strlen(terminator);
    return 0;
}

// One markup item at '<'.
int markup(xml_scanner& s, const char* lt)
{
    if (lt[1] == '?') return skip_past(s, lt + 2, ">");
    // The tests run left to right and stop at the first mismatch, so a text ending just after '<'
    // is not read beyond its terminator.
    if (lt[1] == '!' && lt[2] == '-' && lt[3] == '-') return skip_past(s, lt + 4, "-->");
    if (lt[1] == '/') return end_tag(s, lt);
    return start_tag(s, lt);
}

int scan(xml_scanner& s)
{
    s.content.reserve(XML_INITIAL_TEXT);
    s.name.reserve(XML_NAME_LEN + 1);
    // start_tag never lets the stack grow past this depth, so it is not reallocated during the
    // scan.
    s.open.reserve(XML_MAX_DEPTH);
    for (;;) {
        const char* lt = std::strchr(s.pos, '<');
        if (lt == nullptr) return 0;
        int rc = markup(s, lt);
        if (rc != 0 || s.text_over) return rc;
    }
}

}  // namespace

int xml_scan(void* context, int context_value, const char* text, xml_lookup_fn lookup, xml_handler_fn handler)
{
    if (text == nullptr || lookup == nullptr || handler == nullptr) return RTN_INVALID;
    // The handlers run inside this block too, so an allocation failure thrown by one also comes
    // back as RTN_NOMEMORY.
    try {
        xml_scanner s;
        s.context = context;
        s.context_value = context_value;
        s.lookup = lookup;
        s.handler = handler;
        s.pos = text;
        return scan(s);
    } catch (const std::bad_alloc&) {
        return RTN_NOMEMORY;
    }
}
