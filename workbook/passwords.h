// Protection passwords. The file format keeps only the legacy 16-bit hash of a password,
// so that is all the book keeps: the password text itself is stored nowhere.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <string_view>

// The legacy hash of the Office binary formats as four upper-case hex digits.
std::string bkt_password_hash(std::string_view password);

// A property string for the debug log: the values of password items replaced by "****".
std::string bkt_masked_for_log(int charset, const char* properties);
