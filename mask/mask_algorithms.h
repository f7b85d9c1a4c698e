// The masks of each kind of stored value, behind mask_value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mask/mask_random.h"
#include "mask/mask_settings.h"

// Text in `charset` (CS_SJIS, CS_EUC, CS_UTF8, CS_UTF16 and the Korean and Chinese sets
// are walked by their characters; in any other set each byte is a character). FILL, STEP and FIRST replace characters by mask characters of the same byte
// length; RANDOM by random characters of the same byte length.
void mask_text(const mask_settings& ms, int method, int charset, uint8_t* bytes, size_t n,
               mask_random* rng);

// RANDOM over n one-byte characters: one draw each, a printable ASCII character.
void mask_random_ascii(uint8_t* bytes, size_t n, mask_random* rng);

// Bytes of a CHAR or NCHAR value before its trailing blanks (0x20, or the unit 00 20 in
// UTF-16); all n when the value is blank throughout.
size_t mask_unpadded_length(int charset, const uint8_t* bytes, size_t n);

// An Oracle NUMBER: FILL writes nines, RANDOM random digits; the sign, the exponent and the
// places of the first and last decimal digits stay, and the result is a canonical NUMBER.
// Zero, infinities and values without digits stay as they are; STEP and FIRST change nothing.
void mask_number(int method, uint8_t* bytes, size_t n, mask_random* rng);

// A NUMBER holding a date as digits in the given form: FILL writes the fill date, RANDOM a
// random date from 1970 to 2036. When that date's NUMBER has another length than the
// stored one, the value is masked as a plain NUMBER instead, so that nothing stays clear.
void mask_number_date(const mask_settings& ms, int method, int form, uint8_t* bytes, size_t n,
                      mask_random* rng);

// The NUMBER of the date's digits in the form, into out (at least 5 bytes); its length.
size_t encode_date_digits(int form, int year, int month, int day, uint8_t* out);

// DATE and TIMESTAMP values: FILL writes the fill date at 00:00:00, RANDOM a random date
// keeping the time; fractions and zone bytes stay. Values shorter than seven bytes stay.
void mask_datetime(const mask_settings& ms, int method, uint8_t* bytes, size_t n, mask_random* rng);
