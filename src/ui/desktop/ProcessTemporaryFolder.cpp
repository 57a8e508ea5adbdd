#include "ui/desktop/ProcessTemporaryFolder.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::ui {

namespace {

/// The file that marks a folder as locked by its maker; made only once the lock is held.
constexpr std::string_view lockedMark = ".locked";
/// What `mkdtemp` puts after the prefix.
constexpr std::string_view uniquePart = "XXXXXX";

/// Whether `name` is `prefix` followed by a dash and what `mkdtemp` makes unique.
bool isNamedFor(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + 1 + uniquePart.size() && name.starts_with(prefix) &&
           name[prefix.size()] == '-' &&
           std::all_of(
               name.begin() + static_cast<std::ptrdiff_t>(prefix.size()) + 1, name.end(),
               [](char character) { return std::isalnum(static_cast<unsigned char>(character)) != 0; });
}

/// The folder at `path` when it is this user's own and not a link, open for its lock.
platform::FileDescriptor openOwn(const std::filesystem::path& path) {
    platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || status.st_uid != ::geteuid()) {
        return platform::FileDescriptor();
    }
    return fd;
}

bool lockWithoutWaiting(const platform::FileDescriptor& fd) {
    return ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

ProcessTemporaryFolder::ProcessTemporaryFolder(std::string_view prefix,
                                               const std::vector<std::filesystem::path>& places) {
    for (const std::filesystem::path& place : places) {
        removeLeftovers(place, prefix);
        const std::error_code error = make(place, prefix);
        if (!error) {
            failure_.clear();
            return;
        }
        failure_ += fmt::format("{}{}: {}", failure_.empty() ? "" : "; ", place.string(), error.message());
    }
}

std::error_code ProcessTemporaryFolder::make(const std::filesystem::path& place, std::string_view prefix) {
    // A relative place, the empty one among them, would be below wherever the program was started.
    if (!place.is_absolute()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    std::string pattern = (place / (std::string(prefix) + "-" + std::string(uniquePart))).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return platform::FileIO::lastError();
    }
    errno = 0;
    platform::FileDescriptor lock = openOwn(pattern);
    const platform::FileDescriptor mark(lock.isOpen() && lockWithoutWaiting(lock)
                                            ? ::open((std::filesystem::path(pattern) / lockedMark).c_str(),
                                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                                     0600)
                                            : -1);
    if (!mark.isOpen()) {
        // A folder of another user's, or one locked already, leaves no error of its own.
        const std::error_code error(errno != 0 ? errno : EPERM, std::generic_category());
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        return error;
    }
    path_ = pattern;
    lock_ = std::move(lock);
    return {};
}

ProcessTemporaryFolder::~ProcessTemporaryFolder() {
    if (!path_.empty()) {
        // Still locked while it goes, so that no other process takes it for a leftover meanwhile.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void ProcessTemporaryFolder::removeLeftovers(const std::filesystem::path& place, std::string_view prefix) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(place, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path folder = entry->path();
        std::error_code ignored;
        if (!isNamedFor(folder.filename().string(), prefix) ||
            !std::filesystem::is_regular_file(
                std::filesystem::symlink_status(folder / lockedMark, ignored))) {
            continue;
        }
        // Held while the folder goes, so that a second start removing leftovers at the same time
        // finds it taken.
        if (const platform::FileDescriptor lock = openOwn(folder);
            lock.isOpen() && lockWithoutWaiting(lock)) {
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

} // namespace kestrova::ui
