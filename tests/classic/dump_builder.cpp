/*
 * Appends the parts of a classic dump to one growing byte string. The constructor writes the
 * header; statements, descriptors, values and end words must then be added in stream order, since
 * no call checks what came before. Lengths and marker words go low byte first, but the header's
 * character-set ids go high byte first.
 */
#include "dump_builder.h"

namespace {

void put_be16(std::string& b, int v)
{
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
}

}  // namespace

dump_builder::dump_builder(int client, int database, int national)
{
    bytes += '\x03';
    put_be16(bytes, client);
    bytes += "EXPORT:V11.02.00\nUSCOTT\nRUSERS\n2048\n0\n72\n0\n";
    put_be16(bytes, client);
    put_be16(bytes, database);
    put_be16(bytes, national);
    bytes += std::string(10, '\0');
    bytes += '\n';
    bytes += std::string(40, ' ');
    bytes += "Thu Dec 17 9:30:00 2026EXPDAT.DMP";
    // Zeros fill the header up to offset 256, where the next text must begin.
    bytes.resize(256, '\0');
    bytes += "INTERPRETED";
    bytes += '\0';
}

void dump_builder::statement(const std::string& s)
{
    bytes += s;
    bytes += '\n';
}

void dump_builder::word(unsigned w)
{
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>((w >> 8) & 0xFF);
}

void dump_builder::value(const std::string& b)
{
    // Only 16 bits are kept, and an empty value writes the same word as end_row().
    word(static_cast<unsigned>(b.size()));
    bytes += b;
}

void dump_builder::table(const std::string& name, const std::string& columns, const std::string& tail)
{
    statement("TABLE \"" + name + "\"");
    statement("CREATE TABLE \"" + name + "\" (" + columns + ")" + tail);
    statement("INSERT INTO \"" + name + "\" VALUES (:1)");
}

void dump_builder::data_header(const std::vector<std::pair<int, int>>& descriptors,
                               const std::vector<std::string>& lob_names)
{
    word(static_cast<unsigned>(descriptors.size()));
    for (const auto& [type, length] : descriptors) {
        bytes += static_cast<char>(type);
        bytes += '\0';
        word(static_cast<unsigned>(length));
        // Character types carry four more bytes. The first two are 873, low byte first, whatever
        // ids the constructor was given.
        if (type == 1 || type == 96 || type == 112) {
            bytes += std::string("\x69\x03\x01\x00", 4);
        }
    }
    if (!lob_names.empty()) {
        word(static_cast<unsigned>(lob_names.size()));
        bytes += '\0';
        for (const std::string& n : lob_names) {
            bytes += std::string(3, '\0');
            bytes += static_cast<char>(n.size());
            bytes += n;
            bytes += '\0';
        }
    }
    bytes += std::string(4, '\0');
}

void dump_builder::inline_lob(const std::vector<std::string>& chunks)
{
    word(0xFFFD);
    for (const std::string& c : chunks) {
        value(c);
    }
    // Zero ends the chunks, so an empty chunk would end the value early.
    word(0);
}

void dump_builder::long_value(const std::vector<std::string>& chunks)
{
    word(0xFF00);
    uint32_t total = 0;
    for (const std::string& c : chunks) {
        total += static_cast<uint32_t>(c.size());
    }
    // The total goes low byte first: 258 becomes 02 01 00 00. No zero word follows these chunks.
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((total >> (8 * i)) & 0xFF);
    }
    bytes += std::string(4, '\0');
    for (const std::string& c : chunks) {
        value(c);
    }
}
