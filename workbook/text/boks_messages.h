// Shift-JIS texts of the workbook library.
#pragma once

// The message of a BOKS number (2 for BOKS-00002 ...), with "%s" and "%d" placeholders.
const char* bkt_message_format(int number);

// BOKS-02311's argument when the text format is put on a cell that has a value.
const char* bkt_text_only_empty_cells();

// The keyword summary printed by BOKS_help, after the release line.
const char* bkt_help_text();

// BOKS-02430's argument when a trend line is asked of a chart that cannot have one.
const char* bkt_trendline_only_line_and_bar();

// Notes of the formula evaluator when it meets what it does not calculate.
const char* bkt_unsupported_function_format();
const char* bkt_unsupported_operator_format();
