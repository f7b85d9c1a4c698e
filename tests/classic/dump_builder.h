// Classic dump bytes written by hand, for the stream forms the description-driven
// fixture does not produce (LONG and LOB chunks, partitions, damaged rows).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct dump_builder {
    std::string bytes;

    // Header with the three character-set ids (client, database, national).
    explicit dump_builder(int client = 873, int database = 873, int national = 2000);

    void statement(const std::string& s);
    void word(unsigned w);
    void raw(const std::string& b) { bytes += b; }
    void value(const std::string& b);
    void null() { word(0xFFFE); }
    void end_row() { word(0); }
    void end_table()  // exp puts a line feed behind the end word
    {
        word(0xFFFF);
        bytes += '\n';
    }
    // exp's closing records: a dump without them has been cut short.
    void end_dump()
    {
        statement("EXIT");
        statement("EXIT");
    }
    // TABLE, CREATE TABLE and INSERT INTO of a table; `columns` as in CREATE TABLE.
    void table(const std::string& name, const std::string& columns, const std::string& tail = "");
    // Descriptor count, descriptors (type byte, maximum length) and the zeros before the
    // first row; the LOB names follow when given.
    void data_header(const std::vector<std::pair<int, int>>& descriptors,
                     const std::vector<std::string>& lob_names = {});
    // A LOB value in the column's place, in chunks.
    void inline_lob(const std::vector<std::string>& chunks);
    // A LONG value: total length, four bytes, chunks.
    void long_value(const std::vector<std::string>& chunks);
};
