// The viewer's step debugger: break points in the Data Pump reader where a chunk header
// closes a LOB value. It stops only in a run with diagnostics on, in a program that turned
// it on, with a terminal on standard input to answer its prompt.
#pragma once

#include <cstdio>

#include "core/records.h"

enum break_action {
    BREAK_CONTINUE,  // go on reading
    BREAK_RETURN,    // leave the data reader at once with RTN_OK
};

// Turns the break points on (the viewer, for each run) or off. Turning them on also
// undoes a "g" of the previous run.
void step_debugger_enable(bool on);

// A break point at `line` of `function`; asks the user when it is active.
break_action e2c_break_point(const option* opt, const char* function, int line);

// The prompt itself, over any streams: "s"/"n" continue, "g" continue and stop no more,
// "l" location, "r" return, "q" end the program with status -1, "h" help. The end of
// the input continues without stopping again.
break_action step_prompt(FILE* in, FILE* err, const char* function, int line);
