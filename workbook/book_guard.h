// Guard marks of XLS_BOOK and the common entry of every API call.
#pragma once

#include "workbook/boks.h"

#include <new>

// Writes both guard marks.
void bkt_set_marks(XLS_BOOK* book);

// Checks both marks, clears the error code: 0, or -9 with BOKS-03900 / BOKS-03901.
// Also -9 when the book was never opened or has been released.
int bkt_enter(XLS_BOOK* book);

// Stores the call's result as the book's error code and returns it.
int bkt_leave(XLS_BOOK* book, int result);

int bkt_fail_memory(XLS_BOOK* book);
int bkt_fail_unexpected(XLS_BOOK* book);

// Runs an API call's body; no exception leaves the library. Running out of memory gives
// BOKS-00002 (-2) and leaves the book usable for BOKS_close_book and BOKS_free_book.
template <typename Body>
int bkt_guarded(XLS_BOOK* book, Body body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return bkt_fail_memory(book);
    } catch (...) {
        return bkt_fail_unexpected(book);
    }
}
