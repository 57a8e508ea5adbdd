#include "platform/files/FileLock.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace kestrova::platform {
namespace {

using std::chrono::milliseconds;

// The sleeps between tries double from the first to the longest: a few tries, never a spin.
constexpr milliseconds firstSleep{2};
constexpr milliseconds longestSleep{50};

/// 0 when the lock was taken, else the error; an interruption is tried again at once.
int tryLock(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

std::variant<FileLock, std::error_code> FileLock::take(const std::filesystem::path& path, milliseconds wait) {
    // Non-blocking, so that a FIFO put in the lock file's place cannot hold the open up.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
        return std::error_code(errno, std::generic_category());
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    milliseconds sleep = firstSleep;
    while (true) {
        const int error = tryLock(fd.get());
        if (error == 0) {
            return FileLock(std::move(fd));
        }
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (error != EWOULDBLOCK || left <= milliseconds::zero()) {
            return std::error_code(error, std::generic_category());
        }
        std::this_thread::sleep_for(std::min(sleep, left));
        sleep = std::min(sleep * 2, longestSleep);
    }
}

} // namespace kestrova::platform
