// xl/printerSettings/printerSettings%d.bin: a Windows DEVMODEW record of the XPS printer
// with the sheet's orientation and paper size.
#include "workbook/package_writer.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t DEVMODE_SIZE = 220;
constexpr size_t DRIVER_EXTRA = 856;

void put16(unsigned char* p, size_t at, uint16_t v)
{
    p[at] = static_cast<unsigned char>(v & 0xFF);
    p[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

void put_wide(unsigned char* p, size_t at, const char* ascii)
{
    for (size_t i = 0; ascii[i] != '\0'; ++i) {
        put16(p, at + 2 * i, static_cast<unsigned char>(ascii[i]));
    }
}

int paper_code(int paper)
{
    switch (paper) {
    case 0: return 49;
    case 1: return 51;
    case 2: return 66;
    case 3: return 8;
    case 5: return 11;
    case 11: return 58;
    case 12: return 60;
    case 13: return 62;
    case 14: return 12;
    case 15: return 13;
    default: return 9;
    }
}

}  // namespace

int bkt_write_printer_settings(bkt_package& package, int index)
{
    const bkt_sheet& sheet = package.book->model->sheets[index];
    unsigned char d[DEVMODE_SIZE + DRIVER_EXTRA];
    std::memset(d, 0, sizeof d);
    put_wide(d, 0, "Microsoft XPS Document Writer");
    put16(d, 64, 0x0401);          // dmSpecVersion
    put16(d, 66, 0x0600);          // dmDriverVersion
    put16(d, 68, DEVMODE_SIZE);    // dmSize
    put16(d, 70, DRIVER_EXTRA);    // dmDriverExtra
    put32(d, 72, 0xFF03);          // dmFields
    put16(d, 76, sheet.landscape ? 2 : 1);
    put16(d, 78, static_cast<uint16_t>(paper_code(sheet.paper)));
    put16(d, 80, 2970);            // paper length
    put16(d, 82, 2100);            // paper width
    put16(d, 84, 100);             // scale
    put16(d, 86, 1);               // copies
    put16(d, 88, 15);              // default source
    put16(d, 90, 600);             // print quality
    put16(d, 92, 2);               // colour
    put16(d, 94, 1);               // duplex
    put16(d, 96, 600);             // Y resolution
    put16(d, 98, 2);               // TrueType option
    put16(d, 100, 1);              // collate
    put_wide(d, 102, "A4");        // form name
    put32(d, 180, 1);              // n-up
    put32(d, 188, 1);              // ICM method
    put32(d, 192, 2);              // ICM intent
    put32(d, 196, 1);              // media type
    put32(d, 200, 0xFFFFFFFF);     // dither type
    std::memcpy(d + DEVMODE_SIZE, "DINU", 4);
    std::string name = "xl/printerSettings/printerSettings" + std::to_string(index + 1) + ".bin";
    return bkt_write_part(package, name, std::string_view(reinterpret_cast<const char*>(d), sizeof d));
}
