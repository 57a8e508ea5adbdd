#pragma once

#include "platform/files/FileIO.hpp"

#include <filesystem>
#include <system_error>
#include <variant>

namespace kestrova::ui {

/// The exclusive lock that makes a process the running copy, on a file in the program's runtime
/// folder, held for the life of this object. The system drops it when the process ends in any way,
/// so a copy that was killed never keeps another from running; the file itself stays, since a
/// copy that removed it could leave a later one locking a file nobody else sees.
class RunningCopyLock {
public:
    /// Makes the file's folder (the user's alone) and the file, and takes the lock without waiting;
    /// the error when it cannot, `std::errc::resource_unavailable_try_again` when another process
    /// holds it.
    static std::variant<RunningCopyLock, std::error_code> take(const std::filesystem::path& path);

    /// Takes the lock anew on a file at its place when the locked file is no longer there (its
    /// folder was removed), so that a later start finds it held; false when that fails.
    bool keepInPlace();

private:
    RunningCopyLock(std::filesystem::path path, platform::FileDescriptor fd)
        : path_(std::move(path)), fd_(std::move(fd)) {}

    std::filesystem::path path_;
    platform::FileDescriptor fd_;
};

} // namespace kestrova::ui
