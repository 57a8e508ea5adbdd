#include "engine/log/CommandLogFile.hpp"

#include "core/reports/CommandLogEntry.hpp"
#include "core/support/Text.hpp"
#include "platform/files/FileIO.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using platform::FileDescriptor;

/// A hand edit or a damaged disk can leave bytes that are not UTF-8; they read as U+FFFD, so the
/// line that holds them fails to read and the next trim drops it.
std::string decoded(std::string text) {
    return text::isValidUtf8(text) ? std::move(text) : text::fromScalars(text::scalars(text));
}

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

std::string joinedLines(const std::vector<std::string_view>& lines) {
    std::size_t size = lines.size();
    for (const std::string_view line : lines) {
        size += line.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace

CommandLogFile::CommandLogFile(std::filesystem::path directory,
                               std::shared_ptr<platform::SystemLog> systemLog)
    : directory_(std::move(directory)), path_(directory_ / fileName), systemLog_(std::move(systemLog)) {}

void CommandLogFile::append(std::string_view line) const {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    const auto held = lock();
    if (const auto* error = std::get_if<std::error_code>(&held)) {
        // Another writer holding the lock this long is told each time; no lock file means no log.
        if (*error == std::errc::resource_unavailable_try_again) {
            systemLog_->write(writeFailure(*error));
        } else {
            reportWriteFailure(*error);
        }
        return;
    }
    if (!std::filesystem::exists(path_, ignored)) {
        const FileDescriptor created(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    }
    const int opened = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const int openError = errno;
    const FileDescriptor fd(opened);
    if (!fd.isOpen()) {
        reportWriteFailure({openError, std::generic_category()});
        return;
    }
    const auto torn = endsInsideLine(fd.get());
    if (!torn) {
        reportWriteFailure({errno, std::generic_category()});
        return;
    }
    std::string bytes = *torn ? "\n" : "";
    bytes += line;
    // One write for the whole line, so a crash can cut short only this line.
    if (const auto error = platform::FileIO::writeAll(fd.get(), bytes)) {
        reportWriteFailure(error);
        return;
    }
    failureReported_ = false;
}

void CommandLogFile::trim(double now) const {
    // Held from the read to the replacement: a line appended between them would be lost.
    const auto held = lock();
    if (std::holds_alternative<std::error_code>(held)) {
        return;
    }
    auto text = platform::FileIO::readWhole(path_);
    if (!text) {
        return;
    }
    const std::string checked = decoded(std::move(*text));
    const std::vector<std::string_view> lines = nonEmptyLines(checked);
    const std::vector<std::string_view> kept =
        CommandLog::trim(lines, now, CommandLog::maxLines, CommandLog::maxAge);
    // The kept lines are some of the lines in order, so as many means the same.
    if (kept.size() == lines.size()) {
        return;
    }
    // A failed rewrite leaves the old file whole; the next trim tries again.
    platform::FileIO::replaceAtomically(path_, joinedLines(kept));
}

std::string CommandLogFile::contents() const {
    auto text = platform::FileIO::readWhole(path_);
    return text ? decoded(std::move(*text)) : std::string();
}

void CommandLogFile::removeLeftovers() const {
    // Under the lock no trim is half-way, so every temporary file left is a crash's.
    const auto held = lock();
    if (std::holds_alternative<platform::FileLock>(held)) {
        platform::FileIO::removeLeftoverTemporaryFiles(path_);
    }
}

std::error_code CommandLogFile::remove() const {
    std::error_code error;
    std::filesystem::remove(path_, error);
    if (error) {
        systemLog_->write("Kestrova: Command Log delete failed: " + error.message());
    }
    return error;
}

std::variant<platform::FileLock, std::error_code> CommandLogFile::lock() const {
    return platform::FileLock::take(directory_ / lockFileName);
}

std::optional<bool> CommandLogFile::endsInsideLine(int fd) const {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    if (status.st_size <= 0) {
        return false;
    }
    // The append descriptor is write-only, so the last byte is read through a descriptor of its
    // own; when it cannot be read the line goes out as it is.
    const FileDescriptor reader(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    char last = '\n';
    while (reader.isOpen() && ::pread(reader.get(), &last, 1, status.st_size - 1) < 0 && errno == EINTR) {
    }
    return last != '\n';
}

std::string CommandLogFile::writeFailure(const std::error_code& error) {
    return "Kestrova: Command Log write failed: " + error.message();
}

void CommandLogFile::reportWriteFailure(const std::error_code& error) const {
    if (!std::exchange(failureReported_, true)) {
        systemLog_->write(writeFailure(error));
    }
}

} // namespace kestrova
