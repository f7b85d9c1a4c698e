// A small event-driven XML scanner for the metadata documents of Data Pump dumps.
// It knows start, end and empty-element tags, skips processing instructions and
// comments, ignores attributes and reports element text exactly as written (no
// entity decoding, no character-set conversion). Text is reported only for
// elements without child elements.
#pragma once

#include <cstddef>

enum {
    XML_EVENT_START = 0,  // text: the element name
    XML_EVENT_END = 1,    // text: the element's content (empty when it had children)
    XML_EVENT_EMPTY = 2,  // self-closing tag; text: the element name
};

constexpr int XML_MAX_DEPTH = 500;      // open elements at most
constexpr int XML_NAME_LEN = 1024;      // element names longer than this are refused
constexpr int XML_INITIAL_TEXT = 4001;  // first size of the content buffer
constexpr int XML_UNKNOWN_ELEMENT = -1;
constexpr int XML_STATE_START = -1;  // the handler's word before its first event

// Turns an element name into an element id (XML_UNKNOWN_ELEMENT when unknown).
using xml_lookup_fn = void (*)(const char* name, int context_value, int* element_id);

// Receives one event. `state` is the handler's own word, kept by the scanner and
// starting at XML_STATE_START. Returning non-zero stops the scan with that result.
using xml_handler_fn = int (*)(void* context, int context_value, int event, int* state, int element_id,
                               const char* text, size_t length);

// Scans the NUL-terminated `text` (never reading past its terminator).
// Returns 0 at the end of the text, the first non-zero handler result, or
// RTN_NOMEMORY, RTN_INVALID (end tag with no open element), RTN_OVERFLOW (a start tag
// deeper than XML_MAX_DEPTH, or an element name longer than XML_NAME_LEN).
int xml_scan(void* context, int context_value, const char* text, xml_lookup_fn lookup, xml_handler_fn handler);
