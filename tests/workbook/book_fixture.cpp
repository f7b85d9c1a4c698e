#include "book_fixture.h"

#include <filesystem>
#include <unzip.h>

std::string test_folder(const std::string& name)
{
    std::filesystem::path dir = std::filesystem::path(QL_BINARY_DIR) / "test_workbook_files" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::vector<std::string> zip_entries(const std::string& path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        return names;
    }
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

std::string zip_entry(const std::string& path, const std::string& name)
{
    std::string data;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        return data;
    }
    if (unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char block[4096];
        int n;
        while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0) {
            data.append(block, n);
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}
