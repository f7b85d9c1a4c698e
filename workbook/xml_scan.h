// A small scanner for the XML of template packages: finding elements and reading their
// attributes, never beyond the text, whatever the text holds.
#pragma once

#include <string>
#include <string_view>

// The position of the next start tag "<name" (the name followed by a blank, "/" or
// ">") at or after `pos`, or npos.
size_t bkt_xml_find(std::string_view xml, std::string_view name, size_t pos);

// The position just past the ">" that ends the tag starting at `pos`, or npos.
size_t bkt_xml_tag_end(std::string_view xml, size_t pos);

// True when the tag ending at `end` (just past its ">") closes itself ("/>").
bool bkt_xml_empty_tag(std::string_view xml, size_t end);

// An attribute of a start tag's text, unescaped: true when present.
bool bkt_xml_attribute(std::string_view tag, std::string_view name, std::string& value);

// The tag's text with one attribute removed.
std::string bkt_xml_without_attribute(std::string_view tag, std::string_view name);

// XML text back to characters: the five entities, character references, the HTML names
// spreadsheet writers use and the "_xHHHH_" escapes of the file format.
std::string bkt_xml_unescape(std::string_view text);
