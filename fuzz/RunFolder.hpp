#pragma once

// The folder of one fuzz run, removed when the run ends. In memory where the system offers it: a
// target that writes files for every input would otherwise wear the disk.

#include "FuzzCheck.hpp"

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace kestrova::fuzz {

class RunFolder {
public:
    explicit RunFolder(std::string_view prefix) {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path parent =
            std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                ? memory
                : std::filesystem::temp_directory_path();
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        require(::mkdtemp(pattern.data()) != nullptr, "no folder to fuzz in");
        path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace kestrova::fuzz
