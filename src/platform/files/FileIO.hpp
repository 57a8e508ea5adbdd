#pragma once

// Whole-file reads, complete writes and atomic replacement over POSIX descriptors. Every
// descriptor is opened close-on-exec and closed on every path.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrova::platform {

/// Owns one descriptor and closes it when it goes; errors from closing are ignored.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();

private:
    int fd_;
};

namespace FileIO {

/// `errno` as an error code.
std::error_code lastError();
/// Whether `name` names one entry of a folder: not empty, not "." or "..", without "/" or NUL.
bool isPlainFileName(const std::string& name);

/// The whole contents of a regular file; nothing when it cannot be opened or read, is no regular
/// file, or holds more than `maxSize` bytes.
std::optional<std::string> readWhole(const std::filesystem::path& path,
                                     std::size_t maxSize = std::numeric_limits<std::size_t>::max());
/// The same from a descriptor the caller opened, from where it stands.
std::optional<std::string> readWhole(const FileDescriptor& fd,
                                     std::size_t maxSize = std::numeric_limits<std::size_t>::max());

/// Writes every byte, going on after partial writes and interruptions. The first error, if any.
std::error_code writeAll(int fd, std::string_view bytes);

/// Replaces the file with `bytes` so that a reader sees the old file or the new one, never a mix:
/// a temporary file beside it is written, flushed and renamed over it, then the folder is flushed.
/// The new file keeps the old one's permissions. On failure the temporary file is removed and the
/// old file stays as it was.
std::error_code replaceAtomically(const std::filesystem::path& path, std::string_view bytes);
/// The same with the temporary file in `temporaryFolder`, which must be on the file system of
/// `path`: for a folder whose every entry is carried elsewhere, so that a kill half-way leaves
/// nothing in it.
std::error_code replaceAtomically(const std::filesystem::path& path, std::string_view bytes,
                                  const std::filesystem::path& temporaryFolder);

/// Makes `folder` and every missing folder above it, for this user only (mode 0700); one that
/// exists keeps the mode its owner gave it. Whether `folder` is a folder now.
bool makeFolders(const std::filesystem::path& folder);

/// Removes the temporary files `replaceAtomically` leaves beside `path` when the process ends
/// half-way. Only while no writer of `path` is at work, for a temporary file may be one's.
void removeLeftoverTemporaryFiles(const std::filesystem::path& path);

/// The name of the file a temporary file of `replaceAtomically` named `name` was to replace;
/// nothing for any other name.
std::optional<std::string> temporaryFileTarget(std::string_view name);

} // namespace FileIO

} // namespace kestrova::platform
