// The typed holder of one column value and the operations that set and copy it.
// A record owns RECORD_VALUES of them; each value owns its three buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/records.h"

// Value type codes.
enum {
    VAL_NULL = 0,
    VAL_STRING = 1,
    VAL_BYTES = 3,
    VAL_NUMBER = 5,
    VAL_DATE = 10,
    VAL_DATETIME = 11,
    VAL_TIMESTAMP = 12,
    VAL_BLOB = 20,
    VAL_CLOB = 21,
    VAL_NCLOB = 22,
    VAL_LONG_RAW = 23,
};

constexpr int VALUE_SHORT_TEXT_SIZE = 31;
constexpr int VALUE_LONG_TEXT_SIZE = 81;
constexpr int VALUE_TEXT_SIZE = 256;       // `text` when created
constexpr int VALUE_TEXT_CAPACITY = 255;   // usable bytes of a fresh `text`
constexpr int VALUE_LARGE_CAPACITY = 32767;  // usable bytes once enlarged
constexpr int VALUE_NUMBER_TEXT_MAX = 40;  // longest text value_set_number accepts
constexpr int VALUE_FRACTION_MAX = 18;     // most fraction digits value_set_number accepts

// Text left in a value whose storing failed.
inline constexpr const char VALUE_ERROR_TEXT[] = "##ERROR##";

struct value {
    int32_t type;
    char* short_text;  // VALUE_SHORT_TEXT_SIZE bytes, for the workbook command language
    char* long_text;   // VALUE_LONG_TEXT_SIZE bytes, for the workbook command language
    char* text;        // NUL-terminated text the writers print
    int32_t capacity;  // usable bytes of `text`; -1 after a failed allocation
    int32_t length;    // bytes of `text`; -1 flags a value whose storing failed
    union {
        struct {  // VAL_NUMBER
            int8_t sign;        // +1 or -1
            uint64_t high;      // integer digits in front of the last 19
            uint64_t low;       // the last 19 (or fewer) integer digits
            uint64_t fraction;  // digits after the point, read as an integer
            double real_value;
        };
        struct {  // VAL_DATE, VAL_DATETIME, VAL_TIMESTAMP
            int16_t year;
            int16_t month;
            int16_t day;
            int16_t hour;
            int16_t minute;
            int16_t second;
            int32_t nanosecond;  // VAL_TIMESTAMP only
        };
    };
};

// Where the value being decoded sits, for the failure messages of the decoders.
struct value_site {
    int32_t column_idx;   // record->column_ct: index of the value being filled
    int32_t offset;       // the value's offset in the row buffer
    char* message;        // receives the failure text (the table's `message`)
    size_t message_size;  // size of `message`
};

// Formats a failure text into site->message (cut to its size). Does nothing without a site.
void value_site_message(const value_site* site, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Allocates the record's RECORD_VALUES values, each VAL_NULL with empty buffers,
// capacity 255 and length 0; value_ct becomes RECORD_VALUES and column_ct 0.
// Returns RTN_NOMEMORY (with nothing left allocated) when an allocation fails.
int values_create(record* rec);

// Grows the record to hold n values (at most RECORD_VALUES; at least one), keeping the
// ones it has: readers size it to the table at hand. A record may start empty (zeroed).
// RTN_NOMEMORY when an allocation fails (the record keeps what it had).
int values_reserve(record* rec, int32_t n);

// Frees every value's buffers and the array; value_ct and column_ct become 0.
void values_free(record* rec);

// VAL_NULL with an empty text.
void value_set_null(value* v);

// Stores a NUL-terminated string as VAL_STRING. Up to 254 bytes stay in the present
// buffer; 255 to 32767 bytes take a 32768-byte buffer (capacity 32767); a quoted string
// of exactly 32769 bytes is kept whole. Longer strings leave "##ERROR##" with length -1
// and return RTN_OVERFLOW; a failed allocation returns RTN_NOMEMORY with length and
// capacity -1.
int value_set_string(value* v, const char* s);

// Stores n bytes as VAL_BYTES followed by two zero bytes, growing `text` to any size
// (capacity n when it grows). RTN_NOMEMORY with length and capacity -1 when the
// allocation fails; RTN_INVALID for a negative n.
int value_set_bytes(value* v, const void* bytes, int32_t n);

// Stores n bytes as VAL_BYTES followed by two zero bytes, within 32767 bytes:
// 254 bytes and more take a 32769-byte buffer (capacity 32767). Longer input leaves
// "##ERROR##" with length -1 and returns RTN_OVERFLOW.
int value_set_text(value* v, const void* bytes, int32_t n);

// value_set_text for a text the present buffer holds, without the call: the row loop
// stores most of its texts this way. Anything else goes through value_set_text.
inline int value_set_short_text(value* v, const void* source, int32_t n)
{
    if (v->text == nullptr || n < 0 || n > VALUE_TEXT_CAPACITY - 2) return value_set_text(v, source, n);
    v->type = VAL_BYTES;
    if (n > 0) std::memcpy(v->text, source, static_cast<size_t>(n));
    v->text[n] = '\0';
    v->text[n + 1] = '\0';
    v->length = n;
    return RTN_OK;
}

// Parses a decimal text (optional sign, optional point) into VAL_NUMBER. The text is
// "##ERROR##" with length -1 until the parse succeeds. RTN_OVERFLOW for a text over 40
// characters or with more than 18 fraction digits, RTN_INVALID for anything but digits
// around the point; `type` stays unchanged on failure.
int value_set_number(value* v, const char* decimal_text);

// value_set_number for decoded columns: a number the numeric fields cannot hold (more
// than 40 characters or 18 fraction digits, such as one third at full precision, or an
// exponent form such as 1e-07) keeps its exact text, with only `real_value` and `sign`
// set, instead of "##ERROR##".
int value_set_number_text(value* v, const char* decimal_text);

// VAL_NUMBER with a text that is not a decimal (infinities and NaN), and its real value.
void value_set_special_number(value* v, const char* text, double real_value);

// VAL_TIMESTAMP: stores the fields and the text "%04d/%02d/%02d %02d:%02d:%02d.%09d"
// with its trailing zeros cut (a whole second ends in the point).
int value_set_timestamp(value* v, int year, int month, int day, int hour, int minute,
                        int second, int32_t nanosecond);

// Stores a text that `put` writes (at most VALUE_TEXT_SIZE - 1 bytes and a NUL, its
// length returned) straight into the value's own buffer; a value whose buffer could not
// be made gets it through value_set_text, which reports that as it always has. Leaves
// `type` to the caller.
template <class Put>
void value_put_short_text(value* v, Put put)
{
    if (v->text != nullptr && v->capacity >= VALUE_TEXT_CAPACITY) {
        v->length = static_cast<int32_t>(put(v->text));
        return;
    }
    char text[VALUE_TEXT_SIZE];
    const size_t n = put(text);
    value_set_text(v, text, static_cast<int32_t>(n));
}

// Copies the source's type, length, text and typed fields into the destination.
// Returns -1 (destination unchanged) for the LOB kinds and unknown types;
// RTN_NOMEMORY when a large text cannot be allocated.
int value_copy(const value* source, value* destination);
