// Target tables for the load tests: column types that hold what the dump holds, a query
// that reads every column back in a form that can be compared, and the same form of the
// values the dump decoded to.
#pragma once

#include <string>
#include <vector>

#include "sql_capture.h"

std::string target_create(int dialect, const captured_table& t);
std::string target_query(int dialect, const captured_table& t);

// The rows a server should hold after loading the table's script, each as its fields
// joined by "|", sorted.
std::vector<std::string> target_expected(const sql_settings& settings, const captured_table& t);

// The rows that came back, in the same form, sorted.
std::vector<std::string> target_loaded(const captured_table& t, const std::vector<std::vector<std::string>>& rows);
