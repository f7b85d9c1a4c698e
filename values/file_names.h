// File names made from names a dump holds, for every output that names files after
// tables or values (text files per table, LOB files, workbooks).
#pragma once

#include <string>
#include <string_view>

// A name from the dump made into one UTF-8 file name component: "/", "\", control
// bytes (below 0x20, and 0x7F) and bytes that are no UTF-8 become "_", and so do a
// leading "..", and the names "." and "..".
std::string safe_file_name(int charset, std::string_view name);

// Joins a folder and a file name with "/".
std::string join_path(std::string_view folder, std::string_view name);
