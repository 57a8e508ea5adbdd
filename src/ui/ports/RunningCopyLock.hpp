#pragma once

#include "platform/files/FileIO.hpp"

#include <filesystem>
#include <system_error>
#include <variant>

namespace kestrova::ui {

/// The exclusive locks that make a process the running copy, held for the life of this object: one
/// on a file in the program's runtime folder, and one on the folder that holds the program's
/// runtime folder, which stays when the program's folder is removed under a running copy. A start
/// runs when it takes either and finds neither held by another, so that one copy runs also while
/// one of them cannot be had (a folder in the file's place, a file of another user). The system
/// drops both when the process ends in any way, so a copy that was killed never keeps another from
/// running; the file itself stays, since a copy that removed it could leave a later one locking a
/// file nobody else sees.
class RunningCopyLock {
public:
    /// Makes the file's folder (the user's alone) and the file, and takes the locks on the file
    /// and on the folder two levels up without waiting; the error when it can take neither,
    /// `std::errc::resource_unavailable_try_again` when another process holds one.
    static std::variant<RunningCopyLock, std::error_code> take(const std::filesystem::path& path);

    /// Takes the lock anew on a file at its place when the locked file is no longer there (its
    /// folder was removed), so that a later start finds it held; whether this process still holds
    /// a lock that keeps another start from running.
    bool keepInPlace();

private:
    RunningCopyLock(std::filesystem::path path, platform::FileDescriptor file,
                    platform::FileDescriptor folder)
        : path_(std::move(path)), file_(std::move(file)), folder_(std::move(folder)) {}

    std::filesystem::path path_;
    /// Either may be closed when its lock could not be had.
    platform::FileDescriptor file_;
    platform::FileDescriptor folder_;
};

} // namespace kestrova::ui
