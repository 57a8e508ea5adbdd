#pragma once

// An exclusive lock on a lock file that every writer of the files it guards takes first, in this
// process or another. The wait for it is bounded: a stopped or hung holder must not freeze the
// thread that asks, which may be the one handling key presses.

#include "platform/files/FileIO.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <variant>

namespace kestrova::platform {

class FileLock {
public:
    /// Long enough to outlast another writer's save, short enough not to stall a key press.
    static constexpr std::chrono::milliseconds standardWait{500};

    /// Opens the lock file (made with mode 0600 when missing, never through a link) and takes its
    /// lock, trying again after short sleeps until `wait` has passed. The error when it cannot be
    /// opened or locked; `std::errc::resource_unavailable_try_again` when a holder kept it all along.
    static std::variant<FileLock, std::error_code> take(const std::filesystem::path& path,
                                                        std::chrono::milliseconds wait = standardWait);

private:
    explicit FileLock(FileDescriptor fd) : fd_(std::move(fd)) {}

    FileDescriptor fd_;
};

} // namespace kestrova::platform
