/*
 * Stamps a book record with two marks and checks them on entry to a call. bkt_set_marks must run
 * first, or bkt_enter returns -9; the bottom two functions turn exceptions caught by bkt_guarded
 * into result codes.
 */
#include "workbook/book_guard.h"

#include "workbook/book_text.h"

#include <cstring>

namespace {
constexpr char START_MARK[] = "XLS_BOOKmarkS";
constexpr char END_MARK[] = "XLS_BOOKmarkE";
}  // namespace

void bkt_set_marks(XLS_BOOK* book)
{
    std::memset(book->sign, 0, sizeof book->sign);
    // sizeof counts the terminating zero, so 14 bytes are copied and later compared.
    std::memcpy(book->sign, START_MARK, sizeof START_MARK);
    std::memset(book->term, 0, sizeof book->term);
    std::memcpy(book->term, END_MARK, sizeof END_MARK);
}

int bkt_enter(XLS_BOOK* book)
{
    if (book == nullptr) {
        return -9;
    }
    // A corrupted record is not written to: its log may not be a log at all.
    if (std::memcmp(book->sign, START_MARK, sizeof START_MARK) != 0) {
        return -9;
    }
    if (std::memcmp(book->term, END_MARK, sizeof END_MARK) != 0) {
        return bkt_fail(book, -9, 3901);
    }
    book->log.error_code = 0;
    // Past this test, bkt_of can dereference the model.
    if (book->model == nullptr || book->mode != 1) {
        return bkt_fail(book, -9, 3900);
    }
    return 0;
}

int bkt_leave(XLS_BOOK* book, int result)
{
    book->log.error_code = result;
    return result;
}

int bkt_fail_memory(XLS_BOOK* book)
{
    // bkt_leave makes error_code equal the returned value.
    return bkt_leave(book, bkt_fail(book, -2, 2));
}

int bkt_fail_unexpected(XLS_BOOK* book)
{
    return bkt_leave(book, bkt_fail(book, -1, 3600, {"unexpected exception"}));
}
