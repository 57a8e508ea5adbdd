#pragma once

// The file side of the Command Log: appends, trims, reads and removes `commands.jsonl` in its
// folder. Not thread-safe: one serial queue does all of it. Appends and trims hold the lock file
// `.commands.jsonl.lock` beside the log, so that another writer on the same folder (a copy
// started to replace this one) neither loses a line to a trim nor has its own lost.

#include "platform/files/FileLock.hpp"
#include "platform/log/SystemLog.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace kestrova {

class CommandLogFile {
public:
    static constexpr std::string_view fileName = "commands.jsonl";
    static constexpr std::string_view lockFileName = ".commands.jsonl.lock";

    CommandLogFile(std::filesystem::path directory, std::shared_ptr<platform::SystemLog> systemLog);

    const std::filesystem::path& directory() const { return directory_; }
    const std::filesystem::path& path() const { return path_; }

    /// Appends one line that ends in a line feed, making the folder and the file first when they are
    /// missing. A line cut short before (a crash, a full disk) is ended first, so it spoils no other
    /// line. A line that cannot be written is dropped and the system log told: once for a failure
    /// that lasts (a file that cannot be opened or written), until a line goes in again, and each
    /// time for a lock another writer keeps too long.
    void append(std::string_view line) const;
    /// Keeps the lines that read and are recent at `now`, at most the most lines kept, replacing the
    /// file atomically; a trim that drops nothing leaves the file untouched. A file that cannot be
    /// read, or whose lock cannot be had, is left alone.
    void trim(double now) const;
    /// Removes the temporary files of trims that a crash cut short.
    void removeLeftovers() const;
    /// The whole text, undecodable bytes replaced; "" when the file cannot be read.
    std::string contents() const;
    /// Removes the file, if there is one; the folder stays. A file that cannot be removed stays, and
    /// the system log is told; the answer is why, or no error.
    std::error_code remove() const;

private:
    /// The writers' lock, or the error when it cannot be had.
    std::variant<platform::FileLock, std::error_code> lock() const;
    /// Whether the open file's last byte is something other than a line feed; nothing when the
    /// file's size cannot be read.
    std::optional<bool> endsInsideLine(int fd) const;
    static std::string writeFailure(const std::error_code& error);
    /// Tells the system log of a failed write, unless it was told since the last line went in.
    void reportWriteFailure(const std::error_code& error) const;

    std::filesystem::path directory_;
    std::filesystem::path path_;
    std::shared_ptr<platform::SystemLog> systemLog_;
    mutable bool failureReported_ = false;
};

} // namespace kestrova
