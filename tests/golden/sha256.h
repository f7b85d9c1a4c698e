// SHA-256 of a byte string, as lowercase hexadecimal (the form sha256sum prints).
#pragma once

#include <string>

std::string sha256_hex(const std::string& bytes);
