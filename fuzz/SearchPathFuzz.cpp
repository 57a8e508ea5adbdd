// PATH comes from whoever started the program: the folders searched for the mail composer are the
// absolute entries of its list, in their order, and never one relative to the working folder.

#include "FuzzCheck.hpp"
#include "platform/process/ComposeEmailService.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const std::vector<std::filesystem::path> folders = platform::XdgEmailService::searchPath(path);

    std::vector<std::string> absolute;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        if (const std::string_view entry = path.substr(start, end - start); entry.starts_with('/')) {
            absolute.emplace_back(entry);
        }
        start = end + 1;
    }
    fuzz::require(folders.size() == absolute.size(), "an absolute entry of PATH is not searched, or more is");
    for (std::size_t index = 0; index < folders.size(); ++index) {
        fuzz::require(folders[index].is_absolute(), "a folder relative to the working folder is searched");
        fuzz::require(folders[index].native() == absolute[index], "a folder searched is not PATH's entry");
    }
    return 0;
}
