// Guard marks of XLS_BOOK and the common entry of every API call.
#pragma once

#include "workbook/boks.h"

// Writes both guard marks.
void bkt_set_marks(XLS_BOOK* book);

// Checks both marks, clears the error code: 0, or -9 with BOKS-03900 / BOKS-03901.
// Also -9 when the book was never opened or has been released.
int bkt_enter(XLS_BOOK* book);

// Stores the call's result as the book's error code and returns it.
int bkt_leave(XLS_BOOK* book, int result);
