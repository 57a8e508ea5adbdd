#pragma once

#include "platform/files/FileIO.hpp"

#include <filesystem>
#include <system_error>
#include <variant>

namespace kestrova::ui {

/// The exclusive locks that make a process the running copy, held for the life of this object: one
/// on a file in the program's runtime folder, and one on a file of the program's beside that
/// folder, which stays when the program's folder is removed under a running copy. A start runs
/// when it takes either and finds neither held by another, so that one copy runs also while one of
/// them cannot be had (a folder in the file's place, a file of another user). The system drops both
/// when the process ends in any way, so a copy that was killed never keeps another from running;
/// the files themselves stay, since a copy that removed one could leave a later one locking a file
/// nobody else sees.
class RunningCopyLock {
public:
    /// How the locks stand once put back in place.
    enum class Place {
        /// This process holds a lock that keeps another start from running.
        kept,
        /// It holds none that does, and could take none again.
        lost,
        /// Another process holds the lock on a file in the place of one of this process's: the
        /// folders were made anew under this copy and a later start took their locks.
        takenByAnother,
    };

    /// Makes the file's folder (the user's alone) and both files, and takes their locks without
    /// waiting; the error when it can take neither, `std::errc::resource_unavailable_try_again`
    /// when another process holds one.
    static std::variant<RunningCopyLock, std::error_code> take(const std::filesystem::path& path);

    /// Takes the locks anew on files at their places where a locked file is no longer there (its
    /// folder was removed), so that a later start finds them held.
    Place keepInPlace();

private:
    struct Held {
        std::filesystem::path path;
        /// Closed when its lock could not be had.
        platform::FileDescriptor fd;
    };

    RunningCopyLock(Held beside, Held in) : beside_(std::move(beside)), in_(std::move(in)) {}

    Held beside_;
    Held in_;
};

} // namespace kestrova::ui
