#include "ui/ports/RunningCopyLock.hpp"

#include "ui/ports/RuntimeFolder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace kestrova::ui {

namespace {

constexpr std::errc heldByAnother = std::errc::resource_unavailable_try_again;

/// The lock on the file at `path`, taken without waiting; closed with the error in `error` when it
/// cannot be had.
platform::FileDescriptor lockFile(const std::filesystem::path& path, std::error_code& error) {
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open up.
    platform::FileDescriptor fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
        error = platform::FileIO::lastError();
        return fd;
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            error =
                errno == EWOULDBLOCK ? std::make_error_code(heldByAnother) : platform::FileIO::lastError();
            return platform::FileDescriptor();
        }
    }
    error.clear();
    return fd;
}

/// Whether the file `fd` locks is the one at `path`.
bool isInPlace(const platform::FileDescriptor& fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat there {};
    return ::fstat(fd.get(), &held) == 0 && ::stat(path.c_str(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

/// The file beside the program's runtime folder for the one in it: `Kestrova.lock` for
/// `Kestrova/lock`.
std::filesystem::path besideFolder(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.parent_path() / (folder.filename().string() + "." + path.filename().string());
}

} // namespace

std::variant<RunningCopyLock, std::error_code> RunningCopyLock::take(const std::filesystem::path& path) {
    // The program's folder is made with the missing ones above it, the runtime folder among them.
    const bool made = RuntimeFolder::make(path.parent_path());
    Held beside{besideFolder(path), platform::FileDescriptor()};
    std::error_code besideError;
    beside.fd = lockFile(beside.path, besideError);
    if (besideError == heldByAnother) {
        return besideError;
    }
    std::error_code inError = std::make_error_code(std::errc::permission_denied);
    Held in{path, made ? lockFile(path, inError) : platform::FileDescriptor()};
    if (inError == heldByAnother || (!in.fd.isOpen() && !beside.fd.isOpen())) {
        return inError;
    }
    return RunningCopyLock(std::move(beside), std::move(in));
}

RunningCopyLock::Place RunningCopyLock::keepInPlace() {
    bool kept = false;
    for (Held* held : {&in_, &beside_}) {
        if (!held->fd.isOpen()) {
            continue;
        }
        if (isInPlace(held->fd, held->path)) {
            kept = true;
            continue;
        }
        // Making the program's folder again makes the runtime folder too, where the other file goes.
        RuntimeFolder::make(in_.path.parent_path());
        std::error_code error;
        platform::FileDescriptor renewed = lockFile(held->path, error);
        if (error == heldByAnother) {
            return Place::takenByAnother;
        }
        if (renewed.isOpen()) {
            held->fd = std::move(renewed);
            kept = true;
        }
    }
    return kept ? Place::kept : Place::lost;
}

} // namespace kestrova::ui
