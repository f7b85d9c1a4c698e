// Tells a classic export dump from a Data Pump dump, a compressed Data Pump dump
// or a file that is no dump at all.
#pragma once

#include "core/records.h"

constexpr int IDENTIFY_HEAD_SIZE = 1280;   // bytes that must be there before anything is decided
constexpr int IDENTIFY_BLOCK_SIZE = 4096;  // Data Pump block

// Classifies opt->dump_file into opt->dump_kind: DUMP_KIND_CLASSIC (10),
// DUMP_KIND_DATAPUMP (0) or DUMP_KIND_COMPRESSED (1), each with RTN_OK. Otherwise
// dump_kind is DUMP_KIND_NONE and the result is RTN_OPEN (cannot open), RTN_READ
// (shorter than 1280 bytes, or a short Data Pump block without a compression sign)
// or RTN_INVALID (not a dump). Writes no message; the file is closed on every path.
int identify(option* opt);
