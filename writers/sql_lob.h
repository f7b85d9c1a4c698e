// LOB values as literals of SQL scripts (LOB=INLINE), from the bytes the row layer keeps
// of each row's LOB values.
#pragma once

#include <cstdint>
#include <string>

#include "rows/column_plan.h"
#include "rows/lob_capture.h"

// Whether the column's values are written as LOB literals: BLOB, CLOB, NCLOB and LONG
// RAW under LOB=INLINE.
bool sql_lob_takes_part(bool lob_inline, int type);

// Appends the literal of a BLOB, CLOB, NCLOB or LONG RAW value. A BLOB or LONG RAW is
// written as the dialect's binary literal (PostgreSQL decode('..','hex'), MySQL X'..', Oracle HEXTORAW('..'));
// a CLOB or NCLOB is converted by the column's converter to the script's character set
// and written as the dialect's text literal (Oracle: a TO_CLOB expression, so that it
// may grow beyond a character literal's 4000 bytes; EMPTY_CLOB()/EMPTY_BLOB() for an
// empty value, which Oracle would take for NULL; an empty LONG RAW is NULL there). A
// value no literal can carry whole (beyond the bytes kept of a row's LOB, or an Oracle
// BLOB or LONG RAW beyond HEXTORAW's 2000 bytes) becomes NULL (Oracle: the empty LOB
// for a BLOB or CLOB) with a comment saying why, and is counted
// in sql_lobs_left_out().
void sql_append_lob(int dialect, int out_charset, const column_plan& column, const captured_lob& value,
                    std::string& out);

// Appends what stands for a LOB value the row layer did not keep (a row with more LOB
// values than it keeps): as for a value too long, counted.
void sql_append_lob_not_kept(int dialect, int type, std::string& out);

// LOB values of this process's scripts written without their content.
uint64_t sql_lobs_left_out();
