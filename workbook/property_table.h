// The property table of the keyword language: every keyword with its check and apply
// function, and the lookup that applies one item.
#pragma once

#include "workbook/book_model.h"

#include <string>
#include <vector>

// The rows of the static table, in order (English first, its Japanese twin second).
std::vector<XLS_PROPERTY> bkt_property_rows();

// Applies one item "name = value" (value with its quotes) to the current sheet:
// 0, or the error code of the failing check or apply function.
int bkt_configure_property(XLS_BOOK* book, const std::string& name, const std::string& value);

// Applies every item of a UTF-8 property string (BOKS_put_values after conversion).
int bkt_put_values_utf8(XLS_BOOK* book, const std::string& text);
