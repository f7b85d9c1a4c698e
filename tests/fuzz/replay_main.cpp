// The entry of a harness built without libFuzzer: replays saved inputs. Each argument is
// a file, or a folder whose files are replayed in name order; arguments starting with
// "-" are libFuzzer options and are passed over, so one command line serves both builds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

void add_inputs(const fs::path& arg, std::vector<fs::path>& inputs)
{
    if (!fs::is_directory(arg)) {
        inputs.push_back(arg);
        return;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') add_inputs(argv[i], inputs);
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n(no inputs to replay)\n", argv[0]);
        return 1;
    }
    for (const auto& path : inputs) {
        std::error_code ec;
        const auto size = static_cast<size_t>(fs::file_size(path, ec));
        std::ifstream in(path, std::ios::binary);
        // Exactly the input's size, so that a read past its end is seen by ASan.
        std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
        if (ec || !in || !in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(size))) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), size);
        LLVMFuzzerTestOneInput(data.get(), size);
    }
    std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
    return 0;
}
