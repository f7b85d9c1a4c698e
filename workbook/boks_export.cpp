// The record size and guard positions are part of the exported contract.
#include "workbook/boks.h"

#include <cstddef>

static_assert(sizeof(XLS_BOOK) == XLS_BOOK_SIZE, "XLS_BOOK must keep its published size");
static_assert(offsetof(XLS_BOOK, term) + 16 == XLS_BOOK_SIZE - 7, "the end mark ends 7 bytes before the end");
