/*
 * Manages the buffers behind column values and stores texts, bytes and numbers in them. A setter
 * first makes sure a buffer exists, then swaps in a larger one if the input needs it, and only
 * then copies. Failures are marked in the value itself by length -1, and by capacity -1 when
 * memory ran out. The record functions build, grow and free the array of values and rely on
 * value_ct to tell how many entries own buffers.
 */
#include "values/value.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Takes a fresh text buffer of `size` bytes. The old buffer is freed only once the new
// one exists, so a failed allocation leaves a usable text behind it.
bool replace_text(value* v, size_t size)
{
    // The old text is not carried over, and capacity is left to the caller; whoever takes a new
    // buffer must write the whole text again.
    auto* fresh = static_cast<char*>(std::malloc(size));
    if (fresh == nullptr) return false;
    std::free(v->text);
    v->text = fresh;
    return true;
}

// The present buffer, created when the value has none (a value never created).
bool ensure_text(value* v)
{
    if (v->text != nullptr) return true;
    v->text = static_cast<char*>(std::calloc(VALUE_TEXT_SIZE, 1));
    if (v->text == nullptr) return false;
    v->capacity = VALUE_TEXT_CAPACITY;
    return true;
}

void mark_failed(value* v, bool allocation_failed)
{
    // A present buffer has room for this text, as none is made smaller than VALUE_TEXT_SIZE.
    if (v->text != nullptr) std::strcpy(v->text, VALUE_ERROR_TEXT);
    v->length = -1;
    if (allocation_failed) v->capacity = -1;
}

// Copies n bytes and two closing zero bytes; the buffer must hold n + 2.
void put_bytes(value* v, const void* bytes, int32_t n)
{
    // With n = 0 the source is not touched, so it may be null.
    if (n > 0) std::memcpy(v->text, bytes, static_cast<size_t>(n));
    v->text[n] = '\0';
    v->text[n + 1] = '\0';
    v->length = n;
}

// Takes a larger buffer and its capacity; on failure the value is marked failed.
int grow_text(value* v, size_t size, int32_t capacity)
{
    if (!replace_text(v, size)) {
        mark_failed(v, true);
        return RTN_NOMEMORY;
    }
    v->capacity = capacity;
    return RTN_OK;
}

// The common start of the byte setters: type, argument check and a present buffer.
int start_bytes(value* v, int32_t n)
{
    // The type is set before the checks, so it is VAL_BYTES even when the store fails.
    v->type = VAL_BYTES;
    if (n < 0) return RTN_INVALID;
    if (!ensure_text(v)) {
        mark_failed(v, true);
        return RTN_NOMEMORY;
    }
    return RTN_OK;
}

void free_value(value* v)
{
    // free accepts null, so this also suits a value whose creation stopped halfway. Clearing the
    // pointers makes a second call harmless.
    std::free(v->short_text);
    std::free(v->long_text);
    std::free(v->text);
    v->short_text = v->long_text = v->text = nullptr;
}

bool create_value(value* v)
{
    // The old contents are overwritten without being freed, so this is for raw or zeroed memory
    // only. On failure some buffers may exist, and the caller has to free them.
    std::memset(v, 0, sizeof *v);
    v->short_text = static_cast<char*>(std::calloc(VALUE_SHORT_TEXT_SIZE, 1));
    v->long_text = static_cast<char*>(std::calloc(VALUE_LONG_TEXT_SIZE, 1));
    v->text = static_cast<char*>(std::calloc(VALUE_TEXT_SIZE, 1));
    v->type = VAL_NULL;
    v->capacity = VALUE_TEXT_CAPACITY;
    v->length = 0;
    return v->short_text != nullptr && v->long_text != nullptr && v->text != nullptr;
}

bool is_quoted(const char* s, size_t k)
{
    return k >= 2 && (s[0] == '"' || s[0] == '\'') && s[k - 1] == s[0];
}

}  // namespace

void value_site_message(const value_site* site, const char* format, ...)
{
    if (site == nullptr || site->message == nullptr || site->message_size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(site->message, site->message_size, format, args);
    va_end(args);
}

int values_create(record* rec)
{
    rec->values = static_cast<value*>(std::calloc(RECORD_VALUES, sizeof(value)));
    rec->value_ct = 0;
    rec->column_ct = 0;
    if (rec->values == nullptr) return RTN_NOMEMORY;
    // The full count is set before the loop so that values_free reaches the entry that failed.
    // Entries not yet created are zero from calloc, and freeing their null pointers does nothing.
    rec->value_ct = RECORD_VALUES;
    for (int i = 0; i < RECORD_VALUES; i++) {
        if (!create_value(&rec->values[i])) {
            values_free(rec);
            return RTN_NOMEMORY;
        }
    }
    return RTN_OK;
}

int values_reserve(record* rec, int32_t n)
{
    // A request of 0 becomes 1, and one above RECORD_VALUES is lowered to it. The record never
    // shrinks here.
    n = n < 1 ? 1 : n > RECORD_VALUES ? RECORD_VALUES : n;
    if (rec->values != nullptr && n <= rec->value_ct) return RTN_OK;
    const int32_t have = rec->values != nullptr ? rec->value_ct : 0;
    // The array may move, so pointers to its values go stale; the text buffers stay where they
    // are. If realloc fails, the old array is still valid and remains in the record.
    auto* grown = static_cast<value*>(std::realloc(rec->values, sizeof(value) * static_cast<size_t>(n)));
    if (grown == nullptr) return RTN_NOMEMORY;
    rec->values = grown;
    rec->value_ct = have;
    for (int32_t i = have; i < n; ++i) {
        if (!create_value(&grown[i])) {
            free_value(&grown[i]);
            return RTN_NOMEMORY;
        }
        // Counted only once complete: the memory from realloc is not zeroed, and values_free must
        // not meet entries without valid pointers.
        rec->value_ct = i + 1;
    }
    return RTN_OK;
}

void values_free(record* rec)
{
    if (rec->values != nullptr) {
        for (int i = 0; i < rec->value_ct; i++) free_value(&rec->values[i]);
        std::free(rec->values);
    }
    rec->values = nullptr;
    rec->value_ct = 0;
    rec->column_ct = 0;
}

void value_set_null(value* v)
{
    v->type = VAL_NULL;
    v->length = 0;
    // If no buffer can be made the value is still VAL_NULL with length 0, but its text pointer
    // stays null.
    if (ensure_text(v)) v->text[0] = '\0';
}

int value_set_string(value* v, const char* s)
{
    v->type = VAL_STRING;
    if (!ensure_text(v)) {
        mark_failed(v, true);
        return RTN_NOMEMORY;
    }
    const size_t k = std::strlen(s);
    size_t size = 0;  // 0: the present buffer
    // Beyond 254 bytes a new buffer is taken even if the present one is already large. The old one
    // is freed before the copy, so s must not point into this value's own text.
    if (k > VALUE_TEXT_CAPACITY - 1) {
        if (k <= VALUE_LARGE_CAPACITY) {
            size = VALUE_LARGE_CAPACITY + 1;
        } else if (k == VALUE_LARGE_CAPACITY + 2 && is_quoted(s, k)) {
            // The longest quoted string has 32767 + 2 = 32769 bytes and needs 32770 with its NUL,
            // though capacity is still recorded as 32767.
            size = k + 1;  // a quoted value of the longest length keeps its quotes
        } else {
            mark_failed(v, false);
            return RTN_OVERFLOW;
        }
        const int rc = grow_text(v, size, VALUE_LARGE_CAPACITY);
        if (rc != RTN_OK) return rc;
    }
    std::memcpy(v->text, s, k + 1);
    v->length = static_cast<int32_t>(k);
    return RTN_OK;
}

int value_set_bytes(value* v, const void* bytes, int32_t n)
{
    int rc = start_bytes(v, n);
    // Buffers have at least capacity + 1 bytes, so n + 2 fits whenever n is below capacity: 254
    // bytes still fit a fresh buffer of 256, while 255 take a new one of 257. The first test keeps
    // short input in the present buffer even when capacity is -1 after a failed allocation.
    if (rc == RTN_OK && n > VALUE_TEXT_CAPACITY - 2 && n >= v->capacity)
        rc = grow_text(v, static_cast<size_t>(n) + 2, n);
    if (rc != RTN_OK) return rc;
    put_bytes(v, bytes, n);
    return RTN_OK;
}

int value_set_text(value* v, const void* bytes, int32_t n)
{
    int rc = start_bytes(v, n);
    if (rc != RTN_OK) return rc;
    if (n > VALUE_LARGE_CAPACITY) {
        mark_failed(v, false);
        return RTN_OVERFLOW;
    }
    // 253 bytes and their two zeros still leave room in a fresh buffer; from 254 on, the new
    // buffer has room for the longest accepted text and both zeros.
    if (n > VALUE_TEXT_CAPACITY - 2) rc = grow_text(v, VALUE_LARGE_CAPACITY + 2, VALUE_LARGE_CAPACITY);
    if (rc != RTN_OK) return rc;
    put_bytes(v, bytes, n);
    return RTN_OK;
}

void value_set_special_number(value* v, const char* text, double real_value)
{
    v->type = VAL_NUMBER;
    // NaN compares false with 0 and so gets sign +1.
    v->sign = real_value < 0 ? -1 : 1;
    v->high = v->low = v->fraction = 0;
    v->real_value = real_value;
    if (!ensure_text(v)) {
        v->length = -1;
        return;
    }
    std::snprintf(v->text, VALUE_TEXT_SIZE, "%s", text);
    // Measured on the stored text, so it stays right when snprintf had to cut a long one.
    v->length = static_cast<int32_t>(std::strlen(v->text));
}

namespace {

// The text of a string or bytes value: short texts stay in the present buffer, longer
// ones take a buffer of at least 32768 bytes, large enough for the whole source.
int copy_text(const value* source, value* destination)
{
    // A failed source has length -1 but still holds a text such as "##ERROR##", so its size is
    // measured instead.
    const size_t n = source->length >= 0 ? static_cast<size_t>(source->length)
                                         : std::strlen(source->text);
    if (!ensure_text(destination)) return RTN_NOMEMORY;
    if (n >= VALUE_TEXT_CAPACITY) {
        // 300 bytes take a buffer of 32768 with capacity 32767; 40000 bytes take 40002 with
        // capacity 40001.
        const size_t size = n + 2 > VALUE_LARGE_CAPACITY + 1 ? n + 2 : VALUE_LARGE_CAPACITY + 1;
        const int rc = grow_text(destination, size, static_cast<int32_t>(size - 1));
        if (rc != RTN_OK) return rc;
        destination->text[n + 1] = '\0';
    }
    std::memcpy(destination->text, source->text, n);
    destination->text[n] = '\0';
    return RTN_OK;
}

}  // namespace

int value_copy(const value* source, value* destination)
{
    if (source == destination) return RTN_OK;  // a new buffer would free the source's text
    int rc = RTN_OK;
    // The number and calendar fields share storage in a union, so only the group that belongs to
    // the source's type is copied.
    switch (source->type) {
    case VAL_NULL:
        if (!ensure_text(destination)) return RTN_NOMEMORY;
        destination->text[0] = '\0';
        break;
    case VAL_STRING:
    case VAL_BYTES:
        rc = copy_text(source, destination);
        break;
    case VAL_NUMBER:
        rc = copy_text(source, destination);
        destination->sign = source->sign;
        destination->high = source->high;
        destination->low = source->low;
        destination->fraction = source->fraction;
        destination->real_value = source->real_value;
        break;
    case VAL_DATE:
    case VAL_DATETIME:
    case VAL_TIMESTAMP:
        rc = copy_text(source, destination);
        destination->year = source->year;
        destination->month = source->month;
        destination->day = source->day;
        destination->hour = source->hour;
        destination->minute = source->minute;
        destination->second = source->second;
        destination->nanosecond = source->nanosecond;
        break;
    default:
        return -1;
    }
    if (rc != RTN_OK) return rc;
    // Type and length change only after the text has been copied. A source length of -1 is passed
    // on, so a failed value stays marked as failed in the copy.
    destination->type = source->type;
    destination->length = source->length;
    return RTN_OK;
}
