// The PostgreSQL and MariaDB servers of the test run (started by sql_servers.sh), reached
// through their command-line clients on Unix sockets.
#pragma once

#include <string>
#include <vector>

// A database name of the letters, digits and underscores of a test's name.
std::string database_name(const std::string& test_name);

// Each returns "" on success, else the client's output with its exit status.
std::string server_fresh_database(int dialect, const std::string& db);
std::string server_execute(int dialect, const std::string& db, const std::string& sql);

// Loads a script, stopping at its first failing statement; the script's text is in
// the output character set out_charset, which the client is told (nothing is told
// when it is negative).
std::string server_load(int dialect, const std::string& db, const std::string& script, int out_charset);

// The rows of a query, fields split; NULL reads "NULL".
std::vector<std::vector<std::string>> server_rows(int dialect, const std::string& db,
                                                  const std::string& query, std::string* error);
