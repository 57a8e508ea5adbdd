#pragma once

#include "platform/files/FileIO.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::ui {

/// A folder of this process's, `prefix-XXXXXX` in the first of some places that takes one, removed
/// when the object goes. The process holds a lock on it for as long as it may use it, which the
/// system drops when the process ends in any way, so that the folder a killed process left is known
/// by its free lock and goes when the next one of the same prefix is made there.
class ProcessTemporaryFolder {
public:
    /// Removes the folders that ended processes left under `prefix` in each of `places`, then makes
    /// this process's in the first of them that takes one; its path is empty when none does.
    ProcessTemporaryFolder(std::string_view prefix, const std::vector<std::filesystem::path>& places);
    ~ProcessTemporaryFolder();
    ProcessTemporaryFolder(const ProcessTemporaryFolder&) = delete;
    ProcessTemporaryFolder& operator=(const ProcessTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Why no folder was made: each place with its error, apart by "; ". Empty once one was made.
    const std::string& failure() const { return failure_; }

    /// Removes the folders under `prefix` in `place` whose process ended. A folder counts only once
    /// its maker marked it as locked, so that one being made, or one that some other program named
    /// alike, stays.
    static void removeLeftovers(const std::filesystem::path& place, std::string_view prefix);

private:
    /// Makes the folder in `place`; the error when it cannot.
    std::error_code make(const std::filesystem::path& place, std::string_view prefix);

    std::filesystem::path path_;
    platform::FileDescriptor lock_;
    std::string failure_;
};

} // namespace kestrova::ui
