#pragma once

#include "platform/files/FileIO.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::ui {

/// A folder of this process's in the temporary folder, `prefix-XXXXXX`, removed when the object
/// goes. The process holds a lock on it for as long as it may use it, which the system drops when
/// the process ends in any way, so that the folder a killed process left is known by its free lock
/// and goes when the next one of the same prefix is made.
class ProcessTemporaryFolder {
public:
    /// Removes the folders that ended processes left under `prefix`, then makes this process's;
    /// its path is empty when none could be made.
    explicit ProcessTemporaryFolder(std::string_view prefix);
    ~ProcessTemporaryFolder();
    ProcessTemporaryFolder(const ProcessTemporaryFolder&) = delete;
    ProcessTemporaryFolder& operator=(const ProcessTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    /// Removes the folders under `prefix` in the temporary folder whose process ended. A folder
    /// counts only once its maker marked it as locked, so that one being made, or one that some
    /// other program named alike, stays.
    static void removeLeftovers(std::string_view prefix);

private:
    std::filesystem::path path_;
    platform::FileDescriptor lock_;
};

} // namespace kestrova::ui
