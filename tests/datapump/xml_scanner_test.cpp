/*
 * Runs the XML scanner over small texts and compares the callbacks it makes with an expected list
 * of events. The scanner hands each element name to `lookup` and then calls the handler, which
 * turns the event into a string and may stop the scan by its result. The last tests give the
 * scanner input at and just past its depth and name limits, and look at the values it passes
 * through to the handler.
 */
#include "datapump/xml_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codes.h"

namespace {

// Records every event as "S:name", "E:name=text" or "M:name"; stops with `stop_rc`
// at the event whose record equals `stop_at`.
struct recorder {
    std::vector<std::string> events;
    std::string stop_at;
    int stop_rc = 0;
};

// Carries the name from `lookup` to `record_event`. An end event brings the element's content as
// its text, so the name has to be kept here, and this works only because the lookup comes right
// before the event.
std::string current_name;

// The id is simply the length of the name, which lets a test tell elements apart without a table.
// A context value other than 100 makes every name unknown.
void lookup(const char* name, int context_value, int* element_id)
{
    current_name = name;
    *element_id = context_value == 100 ? static_cast<int>(std::strlen(name)) : XML_UNKNOWN_ELEMENT;
}

int record_event(void* context, int context_value, int event, int* state, int element_id, const char* text,
                 size_t length)
{
    auto* r = static_cast<recorder*>(context);
    std::string s;
    if (event == XML_EVENT_START) s = "S:" + std::string(text, length);
    if (event == XML_EVENT_END) s = "E:" + current_name + "=" + std::string(text, length);
    if (event == XML_EVENT_EMPTY) s = "M:" + std::string(text, length);
    r->events.push_back(s);
    // Zero lets the scan go on. With the default `stop_rc` of 0 the recorder never stops it,
    // whatever `stop_at` holds.
    return s == r->stop_at ? r->stop_rc : 0;
}

std::vector<std::string> scan(const std::string& text, int* rc)
{
    recorder r;
    *rc = xml_scan(&r, 100, text.c_str(), lookup, record_event);
    return r.events;
}

using events = std::vector<std::string>;

struct scan_case {
    const char* title;
    std::string text;
    events expected;
    int rc;
};

TEST(XmlScanner, EventsOfSmallDocuments)
{
    // Input that breaks off is no error: the result is 0 and the events up to the break stand. An
    // end tag with nothing open is refused, but one with the wrong name closes the open element.
    const scan_case cases[] = {
        {"nesting", "<A><B>x</B><C/></A>", {"S:A", "S:B", "E:B=x", "M:C", "E:A="}, 0},
        {"leading blanks dropped, trailing kept", "<A>\r\n \tx y \n</A>", {"S:A", "E:A=x y \n"}, 0},
        {"comment and declaration", "<?xml version=\"1.0\"?><A><!-- <B>no</B> --><B>1</B></A>",
         {"S:A", "S:B", "E:B=1", "E:A="}, 0},
        {"entities stay as written", "<A>&lt;5 &amp; &#x41;</A>", {"S:A", "E:A=&lt;5 &amp; &#x41;"}, 0},
        {"attributes ignored", "<A x=\"1\" y='2'><B\tz=\"3\">t</B ><C k=\"v\"/></A>",
         {"S:A", "S:B", "E:B=t", "M:C", "E:A="}, 0},
        {"empty element with blank", "<A><C /></A>", {"S:A", "M:C", "E:A="}, 0},
        {"text around elements", "lead<A>x</A>tail", {"S:A", "E:A=x"}, 0},
        {"empty text", "", {}, 0},
        {"end tag with nothing open", "</A>", {}, RTN_INVALID},
        {"end tag after the root closed", "<A></A></B>", {"S:A", "E:A="}, RTN_INVALID},
        {"end tag names are not matched", "<A>1</B>", {"S:A", "E:B=1"}, 0},
        {"truncated end tag", "<A><B>1</B", {"S:A", "S:B"}, 0},
        {"truncated start tag", "<A><B", {"S:A"}, 0},
        {"truncated comment", "<A><!-- open", {"S:A"}, 0},
        {"truncated declaration", "<?xml version", {}, 0},
        {"truncated content", "<A>abc", {"S:A"}, 0},
        {"bang without comment is a tag", "<!DOCTYPE x><A/>", {"S:!DOCTYPE", "M:A"}, 0},
    };
    for (const auto& c : cases) {
        int rc = -999;
        EXPECT_EQ(scan(c.text, &rc), c.expected) << c.title;
        // Checked in a statement of its own, since the order in which the arguments of one call
        // are evaluated is not fixed.
        EXPECT_EQ(rc, c.rc) << c.title;
    }
}

TEST(XmlScanner, HandlerResultStopsTheScan)
{
    // Positive and negative results alike must come back unchanged, and C must not be reported
    // after the stop.
    for (int stop_rc : {7, 1, -5}) {
        recorder r;
        r.stop_at = "E:B=1";
        r.stop_rc = stop_rc;
        int rc = xml_scan(&r, 100, "<A><B>1</B><C>2</C></A>", lookup, record_event);
        EXPECT_EQ(rc, stop_rc);
        EXPECT_EQ(r.events, (events{"S:A", "S:B", "E:B=1"}));
    }
}

TEST(XmlScanner, DepthLimit)
{
    // Depth 2 gives "<D><D>x</D></D>".
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<D>";
        s += "x";
        for (int i = 0; i < depth; ++i) s += "</D>";
        return s;
    };
    int rc = -999;
    events ok = scan(nested(XML_MAX_DEPTH), &rc);
    EXPECT_EQ(rc, 0);
    // The starts take the indexes 0 to XML_MAX_DEPTH - 1, so this is the first end event, of the
    // innermost element and the only one with text.
    EXPECT_EQ(ok[XML_MAX_DEPTH], "E:D=x");
    EXPECT_EQ(ok.back(), "E:D=");

    // One level more fails only after its start event was delivered, so a handler may see a start
    // whose end never comes.
    events over = scan(nested(XML_MAX_DEPTH + 1), &rc);
    EXPECT_EQ(rc, RTN_OVERFLOW);
    ASSERT_EQ(over.size(), static_cast<size_t>(XML_MAX_DEPTH + 1));  // the 501st start was reported
    EXPECT_EQ(over.back(), "S:D");
}

TEST(XmlScanner, NameLengthLimit)
{
    // A name of exactly XML_NAME_LEN characters still fits. One more fails in a start or empty tag
    // before the event is reported, which leaves only the start of A.
    const std::string longest(XML_NAME_LEN, 'N');
    const std::string too_long(XML_NAME_LEN + 1, 'N');
    int rc = -999;
    EXPECT_EQ(scan("<" + longest + ">1</" + longest + ">", &rc), (events{"S:" + longest, "E:" + longest + "=1"}));
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(scan("<A><" + too_long + ">1</A>", &rc) == events{"S:A"});
    EXPECT_EQ(rc, RTN_OVERFLOW);
    EXPECT_TRUE(scan("<A><" + too_long + "/></A>", &rc) == events{"S:A"});
    EXPECT_EQ(rc, RTN_OVERFLOW);
    // An end tag's name is cut instead.
    EXPECT_EQ(scan("<A>1</" + too_long + ">", &rc), (events{"S:A", "E:" + longest + "=1"}));
    EXPECT_EQ(rc, 0);
}

TEST(XmlScanner, LongContentIsReportedWhole)
{
    // The content must arrive in a single end event, so a handler never has to join pieces.
    const std::string body(20000, 'q');
    int rc = -999;
    EXPECT_EQ(scan("<A>" + body + "</A>", &rc), (events{"S:A", "E:A=" + body}));
    EXPECT_EQ(rc, 0);
}

// The handler's state word starts at -1 and keeps what the handler stores; the
// context value and the looked-up id reach the handler unchanged.
TEST(XmlScanner, StateWordContextValueAndIds)
{
    struct seen {
        std::vector<int> states, ids, values;
    } s;
    // The lambda captures nothing, so it can be passed as a plain function pointer; what it sees
    // is stored through the context.
    auto handler = [](void* context, int context_value, int, int* state, int element_id, const char*, size_t) {
        auto* p = static_cast<seen*>(context);
        p->states.push_back(*state);
        p->ids.push_back(element_id);
        p->values.push_back(context_value);
        *state = *state + 10;
        return 0;
    };
    EXPECT_EQ(xml_scan(&s, 100, "<AB><CDE/></AB>", lookup, handler), 0);
    // One state word serves the whole scan, not one for each element: the start of AB sees -1, CDE
    // sees 9 and the end of AB sees 19.
    EXPECT_EQ(s.states, (std::vector<int>{-1, 9, 19}));
    // The ids are name lengths, 2 for AB and 3 for CDE; the end tag is looked up again.
    EXPECT_EQ(s.ids, (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(s.values, (std::vector<int>{100, 100, 100}));
    seen other;
    EXPECT_EQ(xml_scan(&other, 7, "<AB/>", lookup, handler), 0);
    EXPECT_EQ(other.ids, (std::vector<int>{XML_UNKNOWN_ELEMENT}));
}

}  // namespace
