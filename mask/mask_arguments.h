// The masking filter's KEYWORD=value command line, its mask rules and its help text.
#pragma once

#include <cstdio>
#include <string>

#include "core/records.h"
#include "mask/mask_settings.h"

// Result of mask_parse_arguments when HELP was given: print the help, end with status 0.
constexpr int MASK_ARGS_HELP = 2;

// The release in which the keywords and information kinds of earlier releases were dropped.
constexpr const char* MASK_DROPPED_IN = "4.5.0.0";

// The shared option record with the filter's run mode and the masking run selected.
// RTN_NOMEMORY when its lists cannot be allocated.
int mask_option_setup(option* opt);

// Parses argv[1..argc-1] as quilcli takes its arguments (core/keyword_arguments.h) into
// the option (paths, out_mode, is_debug) and the settings. Paths are kept as the bytes
// given; every other value typed on a UTF-8 console is taken to Shift-JIS. Returns RTN_OK, MASK_ARGS_HELP, RTN_INVALID or RTN_OVERFLOW; each failure's
// message has been written to `err` (in the console's encoding) before it returns.
int mask_parse_arguments(option* opt, mask_settings* ms, int argc, const char* const* argv, FILE* err);

// One OBJECT value, [table:]column[@method[.form]] or [table:]column@form, appended to the
// settings' rules. Returns RTN_OK, RTN_INVALID or RTN_OVERFLOW with the message in *message.
int mask_parse_rule(const std::string& value, mask_settings* ms, std::string* message);

// A MASK_DATE value: eight digits YYYYMMDD, or three numbers in any separation. False when it
// is no date of the Gregorian calendar from year 1000 to 9999.
bool mask_parse_date(const std::string& value, int* year, int* month, int* day);

// The help text in Shift-JIS.
std::string mask_help_text(const char* release);
