// Names kept from a metadata document are held in Shift-JIS.
#pragma once

#include <cstddef>

// Converts a NUL-terminated name from `charset` to Shift-JIS in place. Returns 0 (also
// when a work area is missing: the name then stays as it is), or
// RTN_OVERFLOW when the result would not fit `size` bytes with its terminator (the
// name is then unchanged).
int expdp_name_to_sjis(int charset, char* name, size_t size);
