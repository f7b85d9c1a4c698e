/*
 * Lets a user at a terminal step through break points. e2c_break_point returns at once unless all
 * its conditions hold, and otherwise leaves the dialogue to step_prompt, whose result tells the
 * caller to go on or return. Two atomic flags, shared by all threads, carry the switch and the "g"
 * answer from one stop to the next.
 */
#include "core/step_debugger.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

constexpr const char* SOURCE_NAME = "..\\src\\e2c_pmpdmp";

std::atomic<bool> enabled{false};
std::atomic<bool> going{false};  // "g": no more stops in this run

void help(FILE* err)
{
    std::fputs("s: step execution (goto next break point)\n"
               "l: show current location\n"
               "r: return function\n"
               "g: go (reset break point)\n"
               "q: quit\n"
               "h: show help message\n",
               err);
}

}  // namespace

void step_debugger_enable(bool on)
{
    enabled = on;
    going = false;
}

break_action step_prompt(FILE* in, FILE* err, const char* function, int line)
{
    std::fprintf(err, "[%s %s():%d]\n", SOURCE_NAME, function, line);
    char text[256];
    for (;;) {
        std::fputs("DBG-> ", err);
        std::fflush(err);
        if (std::fgets(text, sizeof text, in) == nullptr) {
            // Otherwise each later break point would prompt again on input that has ended.
            going = true;  // nobody left to answer
            return BREAK_CONTINUE;
        }
        // Only the first character counts, so "step" acts as "s"; an empty line or unknown letter
        // prompts again.
        switch (text[0]) {
        case 's':
        case 'n':
            return BREAK_CONTINUE;
        case 'g':
            going = true;
            return BREAK_CONTINUE;
        case 'l':
            std::fprintf(err, "%s %s(): %d\n", SOURCE_NAME, function, line);
            break;
        case 'r':
            return BREAK_RETURN;
        case 'q':
            // _Exit flushes no streams itself and skips exit handlers and static destructors, so
            // pending output must go out here.
            std::fflush(nullptr);
            std::_Exit(255);
        case 'h':
            help(err);
            break;
        default:
            break;
        }
    }
}

break_action e2c_break_point(const option* opt, const char* function, int line)
{
    // A windowed run has no console: without a terminal to answer, nothing waits.
    if (!enabled || going || opt == nullptr || opt->is_debug != 1 || isatty(STDIN_FILENO) == 0) {
        return BREAK_CONTINUE;
    }
    return step_prompt(stdin, stderr, function, line);
}
