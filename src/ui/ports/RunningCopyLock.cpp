#include "ui/ports/RunningCopyLock.hpp"

#include "ui/ports/RuntimeFolder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace kestrova::ui {

namespace {

constexpr std::errc heldByAnother = std::errc::resource_unavailable_try_again;

/// Takes the lock on the open `fd` without waiting; closed with the error in `error` when it cannot.
platform::FileDescriptor locked(platform::FileDescriptor fd, std::error_code& error) {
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
    return fd;
}

platform::FileDescriptor lockFile(const std::filesystem::path& path, std::error_code& error) {
    if (!RuntimeFolder::make(path.parent_path())) {
        error = std::make_error_code(std::errc::permission_denied);
        return platform::FileDescriptor();
    }
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open up.
    return locked(platform::FileDescriptor(
                      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)),
                  error);
}

platform::FileDescriptor lockFolder(const std::filesystem::path& path, std::error_code& error) {
    return locked(platform::FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), error);
}

} // namespace

std::variant<RunningCopyLock, std::error_code> RunningCopyLock::take(const std::filesystem::path& path) {
    std::error_code folderError;
    platform::FileDescriptor folder = lockFolder(path.parent_path().parent_path(), folderError);
    if (folderError == heldByAnother) {
        return folderError;
    }
    std::error_code fileError;
    platform::FileDescriptor file = lockFile(path, fileError);
    if (fileError == heldByAnother || (!file.isOpen() && !folder.isOpen())) {
        return fileError ? fileError : folderError;
    }
    return RunningCopyLock(path, std::move(file), std::move(folder));
}

bool RunningCopyLock::keepInPlace() {
    if (!file_.isOpen()) {
        return folder_.isOpen();
    }
    struct stat held {};
    struct stat there {};
    if (::fstat(file_.get(), &held) == 0 && ::stat(path_.c_str(), &there) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
        return true;
    }
    std::error_code error;
    if (platform::FileDescriptor renewed = lockFile(path_, error); renewed.isOpen()) {
        file_ = std::move(renewed);
        return true;
    }
    return folder_.isOpen();
}

} // namespace kestrova::ui
