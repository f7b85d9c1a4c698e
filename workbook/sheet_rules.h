// Cell rules of a sheet: data validations, data-bar conditional formats and sparklines.
#pragma once

#include "workbook/book_model.h"

#include <string>

// "<conditionalFormatting>" elements of the sheet's data bars, or nothing.
std::string bkt_conditional_formats(const bkt_sheet& sheet);

// "<dataValidations>...</dataValidations>", or nothing.
std::string bkt_validations_section(const bkt_sheet& sheet);

// The worksheet's extension list: data bars as newer readers draw them, and sparklines.
std::string bkt_sheet_extensions(const bkt_sheet& sheet);
