/*
 * Gives the fuzz harnesses a private temporary folder and a silent standard output. The folder is
 * made on the first call that needs it, and file writing builds its paths on it. A failed system
 * call aborts at once, so it shows up as a finding.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

struct process_folder {
    std::string path;
    process_folder()
    {
        const char* root = std::getenv("TMPDIR");
        std::string tmpl = std::string(root != nullptr && *root != '\0' ? root : "/tmp") + "/qlfuzz_XXXXXX";
        // mkdtemp writes the final name into the string it is given, so `path` is taken only
        // afterwards.
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = tmpl;
    }
    ~process_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& fuzz_folder()
{
    // Removal happens at normal exit; an abort skips static destructors and leaves the folder
    // behind.
    static process_folder folder;
    return folder.path;
}

std::string fuzz_write_file(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = fuzz_folder() + "/" + name;
    FILE* fp = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(fp != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, fp) == size);
    FUZZ_CHECK(std::fclose(fp) == 0);
    return path;
}

void fuzz_empty_folder(const std::string& path)
{
    std::error_code ec;
    // A folder that already exists gives false without an error, and only then is there something
    // to empty.
    if (std::filesystem::create_directory(path, ec) || ec) {
        FUZZ_CHECK(!ec);
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        std::filesystem::remove_all(entry.path(), ec);
        FUZZ_CHECK(!ec);
    }
}

void fuzz_quiet_stdout()
{
    static bool done = false;
    if (done) return;
    done = true;
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY);
    FUZZ_CHECK(null >= 0);
    FUZZ_CHECK(::dup2(null, STDOUT_FILENO) >= 0);
    ::close(null);
}
