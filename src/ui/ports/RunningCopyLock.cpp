#include "ui/ports/RunningCopyLock.hpp"

#include "ui/ports/RuntimeFolder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace kestrova::ui {

std::variant<RunningCopyLock, std::error_code> RunningCopyLock::take(const std::filesystem::path& path) {
    if (!RuntimeFolder::make(path.parent_path())) {
        return std::make_error_code(std::errc::permission_denied);
    }
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open up.
    platform::FileDescriptor fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
        return platform::FileIO::lastError();
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                        : platform::FileIO::lastError();
        }
    }
    return RunningCopyLock(path, std::move(fd));
}

bool RunningCopyLock::keepInPlace() {
    struct stat locked {};
    struct stat there {};
    if (::fstat(fd_.get(), &locked) == 0 && ::stat(path_.c_str(), &there) == 0 &&
        locked.st_dev == there.st_dev && locked.st_ino == there.st_ino) {
        return true;
    }
    auto renewed = take(path_);
    if (auto* lock = std::get_if<RunningCopyLock>(&renewed)) {
        fd_ = std::move(lock->fd_);
        return true;
    }
    return false;
}

} // namespace kestrova::ui
