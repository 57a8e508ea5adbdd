#include "platform/defaults/FileUserDefaults.hpp"

#include "platform/defaults/DefaultsChange.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/FileLock.hpp"
#include "platform/log/ExceptionText.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <variant>

namespace kestrova::platform {
namespace {

// A writer either replaces the file (moved to) or rewrites it in place (closed after writing); the
// folder itself may be removed or moved away.
constexpr std::uint32_t folderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In the parent, the folder appearing or going away.
constexpr std::uint32_t parentEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
// The random part of a temporary file's name, as mkostemp makes it.
constexpr std::string_view temporarySuffix = "XXXXXX";

std::string errorText(int error) {
    return std::generic_category().message(error);
}

std::optional<std::filesystem::path> absolutePath(const char* text) {
    if (text == nullptr || text[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(text);
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::filesystem::path withoutTrailingSeparator(std::filesystem::path folder) {
    folder = folder.lexically_normal();
    return folder.has_filename() || !folder.has_parent_path() ? folder : folder.parent_path();
}

/// Makes a rename inside `folder` durable; answers the error, or 0.
int syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

FileUserDefaults::FileUserDefaults(const std::string& domain, std::shared_ptr<SystemLog> log)
    : FileUserDefaults(standardFolder().value_or(std::filesystem::path()), domain, std::move(log)) {}

FileUserDefaults::FileUserDefaults(std::filesystem::path folder, const std::string& domain,
                                   std::shared_ptr<SystemLog> log)
    : folder_(withoutTrailingSeparator(std::move(folder))), fileName_(domain + ".plist"),
      path_(folder_ / fileName_), log_(std::move(log)), usable_(!folder_.empty() && isPlainFileName(domain)),
      inotifyFd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), observers_(log_) {
    if (!usable_) {
        return;
    }
    if (ensureFolder()) {
        removeLeftoverTemporaryFiles();
    }
    // Read once the folder is watched, so that no outside write falls between the two, but before
    // the watcher runs, which may replace the values at any moment from then on.
    const bool watched = addWatches();
    values_ = readFile().entries.value_or(PropertyList::Dictionary{});
    if (watched) {
        watcher_ = std::thread([this] { watch(); });
    }
}

FileUserDefaults::~FileUserDefaults() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(stopFd_.get(), &one, sizeof one);
        watcher_.join();
    }
}

std::optional<std::filesystem::path> FileUserDefaults::standardFolder() {
    if (auto config = absolutePath(std::getenv("XDG_CONFIG_HOME"))) {
        return *config / "Kestrova";
    }
    if (auto home = absolutePath(std::getenv("HOME"))) {
        return *home / ".config" / "Kestrova";
    }
    return std::nullopt;
}

std::optional<PropertyList> FileUserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

UserDefaults::Observation FileUserDefaults::observe(std::vector<std::string> keys,
                                                    std::shared_ptr<WorkQueue> queue, KeyObserver observer) {
    return observers_.add(std::move(keys), std::move(queue), std::move(observer));
}

bool FileUserDefaults::setValues(const PropertyList::Dictionary& values,
                                 const std::vector<std::string>& removedKeys) {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        if (!usable_) {
            return false;
        }
        const auto domainLock = lockDomain();
        if (!domainLock) {
            return false;
        }
        // Start from the file, not from memory: another process may have written since we last read.
        const FileContents contents = readFile();
        PropertyList::Dictionary stored = contents.entries.value_or(PropertyList::Dictionary{});
        const PropertyList::Dictionary next = DefaultsChange::applied(stored, values, removedKeys);
        if (next != stored) {
            // Refused before anything on disk changes: a value no file can hold or read back.
            const auto xml = PlistConversion::xmlFromDictionary(next);
            if (!xml) {
                return false;
            }
            if (!contents.entries && !moveAside(contents.problem)) {
                return false;
            }
            if (!writeFile(*xml)) {
                return false;
            }
            // What a reader will find, which can differ from `next` (dates keep whole seconds).
            stored = PlistConversion::dictionaryFromXml(*xml).value_or(next);
        }
        // Reports what changed since our last read, including other processes' writes found here.
        changed = replaceValues(std::move(stored));
    }
    observers_.notify(changed);
    return true;
}

bool FileUserDefaults::ensureFolder() const {
    // Only the folders made here get 0700; an existing one keeps the mode its owner gave it.
    std::filesystem::path partial;
    for (const auto& part : folder_) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    std::error_code error;
    return std::filesystem::is_directory(folder_, error);
}

std::optional<FileLock> FileUserDefaults::lockDomain() const {
    // Opened by path each time: the folder may have been removed and re-created since the last write.
    const auto lockPath = folder_ / ("." + fileName_ + ".lock");
    if (!ensureFolder()) {
        report(
            fmt::format("The settings in {} could not be saved: the folder cannot be made.", path_.string()));
        return std::nullopt;
    }
    auto lock = FileLock::take(lockPath);
    if (auto* error = std::get_if<std::error_code>(&lock)) {
        // Going ahead unlocked could undo another process's write.
        const std::string reason = *error == std::errc::resource_unavailable_try_again
                                       ? "another writer holds it"
                                       : error->message();
        report(fmt::format("The settings in {} could not be saved: the lock {} cannot be taken ({}).",
                           path_.string(), lockPath.string(), reason));
        return std::nullopt;
    }
    return std::get<FileLock>(std::move(lock));
}

void FileUserDefaults::removeLeftoverTemporaryFiles() const {
    const auto lock = lockDomain();
    if (!lock) {
        return;
    }
    // Under the lock no writer of the domain is half-way, so every temporary file is a crash's.
    FileIO::removeLeftoverTemporaryFiles(path_);
}

FileUserDefaults::FileContents FileUserDefaults::readFile() const {
    if (!usable_) {
        return {PropertyList::Dictionary{}, {}};
    }
    // Never follow a link, and never wait on a FIFO or device someone put in the file's place.
    const FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            return {PropertyList::Dictionary{}, {}};
        }
        return {std::nullopt, fmt::format("it cannot be opened: {}", errorText(errno))};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {std::nullopt, "it is not a regular file"};
    }
    std::string text;
    std::array<char, 16384> buffer{};
    while (true) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {std::nullopt, fmt::format("reading it failed: {}", errorText(errno))};
        }
        if (count == 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(count));
        if (text.size() > PlistConversion::maxXmlSize) {
            return {std::nullopt, fmt::format("it is larger than {} bytes", PlistConversion::maxXmlSize)};
        }
    }
    auto entries = PlistConversion::dictionaryFromXml(text);
    if (!entries) {
        return {std::nullopt, "it is not a property list of settings"};
    }
    return {std::move(entries), {}};
}

bool FileUserDefaults::moveAside(const std::string& problem) const {
    const std::string kept = path_.string() + ".bad";
    auto keptPath = [&](int age) {
        return std::filesystem::path(age == 0 ? kept : kept + "." + std::to_string(age));
    };
    std::error_code error;
    std::filesystem::remove_all(keptPath(keptDamagedFiles - 1), error);
    for (int age = keptDamagedFiles - 2; age >= 0; --age) {
        std::filesystem::rename(keptPath(age), keptPath(age + 1), error);
    }
    if (::rename(path_.c_str(), kept.c_str()) != 0) {
        const int error = errno;
        report(fmt::format("The settings file {} cannot be read ({}) and cannot be moved aside ({}); it is "
                           "left as it is and no setting is saved over it.",
                           path_.string(), problem, errorText(error)));
        return false;
    }
    report(fmt::format("The settings file {} cannot be read ({}); it is kept as {} and the settings "
                       "start afresh.",
                       path_.string(), problem, kept));
    return true;
}

bool FileUserDefaults::writeFile(const std::string& xml) const {
    // The temporary file sits in the same folder so that the rename replaces the file atomically.
    std::string temporary = (folder_ / (temporaryPrefix() + std::string(temporarySuffix))).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        report(fmt::format("The settings in {} could not be saved: {}", path_.string(), errorText(error)));
        return false;
    }
    int error = 0;
    if (FileIO::writeAll(fd, xml) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), path_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        // The old file was never touched.
        ::unlink(temporary.c_str());
        report(fmt::format("The settings in {} could not be saved: {}", path_.string(), errorText(error)));
        return false;
    }
    // The new file is in place; only whether it survives a power cut is unsure when this fails.
    if (const int syncError = syncFolder(folder_); syncError != 0) {
        report(fmt::format("The settings in {} were saved, but the folder could not be synced: {}",
                           path_.string(), errorText(syncError)));
    }
    return true;
}

void FileUserDefaults::report(const std::string& message) const {
    if (log_) {
        log_->write(message);
    }
}

std::string FileUserDefaults::temporaryPrefix() const {
    return "." + fileName_ + ".";
}

std::vector<std::string> FileUserDefaults::replaceValues(PropertyList::Dictionary entries) {
    std::vector<std::string> changed = DefaultsChange::changedKeys(values_, entries);
    values_ = std::move(entries);
    return changed;
}

// Watching.

bool FileUserDefaults::addWatches() {
    if (inotifyFd_.get() < 0 || stopFd_.get() < 0) {
        report(fmt::format("Changes to {} by other programs are not noticed: the watch cannot be set up.",
                           path_.string()));
        return false;
    }
    // The parent tells when the folder is removed or re-created, so that its watch can be renewed.
    parentWatch_ = ::inotify_add_watch(inotifyFd_.get(), folder_.parent_path().c_str(), parentEvents);
    watchFolder();
    return true;
}

void FileUserDefaults::watchFolder() {
    if (folderWatch_ >= 0) {
        ::inotify_rm_watch(inotifyFd_.get(), folderWatch_);
    }
    folderWatch_ = ::inotify_add_watch(inotifyFd_.get(), folder_.c_str(), folderEvents);
}

void FileUserDefaults::watch() {
    std::array<pollfd, 2> watched{{{inotifyFd_.get(), POLLIN, 0}, {stopFd_.get(), POLLIN, 0}}};
    while (true) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            report(fmt::format("Stopped noticing changes to {}: {}", path_.string(), errorText(error)));
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        if ((watched[0].revents & POLLIN) == 0) {
            report(fmt::format("Stopped noticing changes to {}: the watch failed.", path_.string()));
            return;
        }
        // Nothing thrown may end the thread (and with it the process): report it and keep watching.
        try {
            if (handleEvents()) {
                absorbFile();
            }
        } catch (...) {
            report(fmt::format("Noticing a change to {} failed: {}", path_.string(),
                               exceptionText(std::current_exception())));
        }
    }
}

bool FileUserDefaults::handleEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const std::string folderName = folder_.filename().string();
    bool concerned = false;
    bool folderChanged = false;
    while (true) {
        const ssize_t count = ::read(inotifyFd_.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < count;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            const std::string_view name = event.len > 0 ? buffer.data() + offset + sizeof event : "";
            offset += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                // Events were lost: renew the watch and read the file anyway.
                folderChanged = true;
            } else if (event.wd == folderWatch_) {
                folderChanged =
                    folderChanged || (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
                concerned = concerned || name == fileName_;
            } else if (event.wd == parentWatch_) {
                folderChanged = folderChanged || name == folderName;
            }
        }
    }
    if (folderChanged) {
        watchFolder();
    }
    return concerned || folderChanged;
}

void FileUserDefaults::synchronize() {
    absorbFile();
}

void FileUserDefaults::absorbFile() {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        changed = replaceValues(readFile().entries.value_or(PropertyList::Dictionary{}));
    }
    observers_.notify(changed);
}

} // namespace kestrova::platform
