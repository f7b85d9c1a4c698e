// The XML scanner and the metadata element handlers. The input is one metadata
// document: first scanned with a handler that reads every byte it is given and keeps
// count of the open elements, then turned into a table record as the Data Pump driver
// turns it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "datapump/expdp_ddl.h"
#include "datapump/xml_scanner.h"
#include "fuzz_support.h"

namespace {

struct scan_count {
    int open = 0;
    unsigned sum = 0;
};

void any_element(const char* name, int context_value, int* element_id)
{
    *element_id = name[0] != '\0' ? static_cast<unsigned char>(name[0]) : XML_UNKNOWN_ELEMENT;
}

int checking_handler(void* context, int context_value, int event, int* state, int element_id, const char* text,
                     size_t length)
{
    auto* count = static_cast<scan_count*>(context);
    FUZZ_CHECK(event == XML_EVENT_START || event == XML_EVENT_END || event == XML_EVENT_EMPTY);
    FUZZ_CHECK(text != nullptr);
    for (size_t i = 0; i < length; ++i) count->sum += static_cast<unsigned char>(text[i]);
    if (event == XML_EVENT_START) {
        // The start tag one beyond the limit is still reported; then the scan stops.
        FUZZ_CHECK(++count->open <= XML_MAX_DEPTH + 1);
        FUZZ_CHECK(length <= static_cast<size_t>(XML_NAME_LEN));
    } else if (event == XML_EVENT_END) {
        FUZZ_CHECK(--count->open >= 0);
    }
    *state = event;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= EXPDP_TEXT_SIZE) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);

    // A document from a dump starts with two bytes that may be NUL: the scan starts at
    // its first '<' and runs to the next NUL.
    scan_count count;
    const void* first = std::memchr(text.data(), '<', text.size());
    xml_scan(&count, EXPDP_CONTEXT, first != nullptr ? static_cast<const char*>(first) : text.c_str(), any_element,
             checking_handler);

    auto opt = std::make_unique<option>();
    option_setup(opt.get());
    auto tbl = std::make_unique<table>();
    e2c_parse_expdp_ddl(opt.get(), text.c_str(), text.size(), tbl.get());
    FUZZ_CHECK(tbl->column_ct >= 0 && tbl->column_ct <= MAX_COLUMNS);
    FUZZ_CHECK(std::memchr(tbl->name, '\0', sizeof tbl->name) != nullptr);
    FUZZ_CHECK(std::memchr(tbl->owner, '\0', sizeof tbl->owner) != nullptr);
    FUZZ_CHECK(std::memchr(tbl->message, '\0', sizeof tbl->message) != nullptr);
    for (int i = 0; i < tbl->column_ct; ++i) {
        FUZZ_CHECK(std::memchr(tbl->columns[i].name, '\0', sizeof tbl->columns[i].name) != nullptr);
        FUZZ_CHECK(std::memchr(tbl->columns[i].type_text, '\0', sizeof tbl->columns[i].type_text) != nullptr);
    }
    option_teardown(opt.get());
    return 0;
}
