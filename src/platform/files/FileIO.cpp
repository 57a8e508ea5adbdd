#include "platform/files/FileIO.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::platform {
namespace {

// The random part of a temporary file's name, as mkostemp makes it.
constexpr std::string_view temporarySuffix = "XXXXXX";

std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}

/// Gives the temporary file the permissions of the file it replaces, when there is one.
std::error_code copyPermissions(int fd, const std::filesystem::path& from) {
    struct stat status {};
    if (::stat(from.c_str(), &status) != 0) {
        return {};
    }
    return ::fchmod(fd, status.st_mode & 07777) == 0 ? std::error_code{} : FileIO::lastError();
}

void flushFolder(const std::filesystem::path& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen()) {
        ::fsync(fd.get());
    }
}

std::error_code writeFlushed(int fd, const std::filesystem::path& path, std::string_view bytes) {
    if (auto error = copyPermissions(fd, path)) {
        return error;
    }
    if (auto error = FileIO::writeAll(fd, bytes)) {
        return error;
    }
    return ::fsync(fd) == 0 ? std::error_code{} : FileIO::lastError();
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace FileIO {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::string> readWhole(const std::filesystem::path& path, std::size_t maxSize) {
    // Not blocking, so that opening a FIFO put in a file's place returns at once.
    return readWhole(FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), maxSize);
}

std::optional<std::string> readWhole(const FileDescriptor& fd, std::size_t maxSize) {
    struct stat status {};
    // A device such as /dev/zero would never end.
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > maxSize) {
        return std::nullopt;
    }
    std::string contents;
    // Sized once: growing a large text step by step costs a fresh allocation, and its page faults,
    // at each step.
    contents.reserve(static_cast<std::size_t>(status.st_size));
    std::array<char, 65536> buffer{};
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return contents;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
        // The file may have grown since it was measured.
        if (contents.size() > maxSize) {
            return std::nullopt;
        }
    }
}

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return FileIO::lastError();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code replaceAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // Beside the file, so that the rename stays within one file system and is atomic.
    return replaceAtomically(path, bytes, path.parent_path());
}

std::error_code replaceAtomically(const std::filesystem::path& path, std::string_view bytes,
                                  const std::filesystem::path& temporaryFolder) {
    std::string temporary =
        (temporaryFolder / (temporaryPrefix(path) + std::string(temporarySuffix))).string();
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isOpen()) {
        return FileIO::lastError();
    }
    std::error_code error = writeFlushed(fd.get(), path, bytes);
    if (!error && ::close(fd.release()) != 0) {
        error = FileIO::lastError();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = FileIO::lastError();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    flushFolder(path.parent_path());
    return {};
}

bool makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

void removeLeftoverTemporaryFiles(const std::filesystem::path& path) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        if (temporaryFileTarget(entry.path().filename().string()) == path.filename().string()) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

std::optional<std::string> temporaryFileTarget(std::string_view name) {
    // "." + target + "." + the random part, with a target of at least one character.
    if (name.size() < 3 + temporarySuffix.size() || !name.starts_with('.') ||
        name[name.size() - temporarySuffix.size() - 1] != '.') {
        return std::nullopt;
    }
    return std::string(name.substr(1, name.size() - temporarySuffix.size() - 2));
}

} // namespace FileIO

} // namespace kestrova::platform
