#include "platform/defaults/FileUserDefaults.hpp"

#include "platform/defaults/DefaultsChange.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/FileLock.hpp"
#include "platform/files/UserFolder.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <variant>

namespace kestrova::platform {
namespace {

// The random part of a temporary file's name, as mkostemp makes it.
constexpr std::string_view randomNamePart = "XXXXXX";

std::string errorText(int error) {
    return std::generic_category().message(error);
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

/// Whether two stamps are of one change of the file system: a removal stamps the file and its
/// folder one after the other, with clocks that may be a tick apart.
bool sameChange(const struct timespec& file, const struct timespec& folder) {
    constexpr std::int64_t tick = 10'000'000;
    constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
    const std::int64_t apart =
        (static_cast<std::int64_t>(folder.tv_sec) - file.tv_sec) * nanosecondsPerSecond +
        (folder.tv_nsec - file.tv_nsec);
    return apart >= -tick && apart <= tick;
}

} // namespace

FileUserDefaults::FileUserDefaults(const std::string& domain, std::shared_ptr<SystemLog> log)
    : FileUserDefaults(standardFolder().value_or(std::filesystem::path()), domain, std::move(log)) {}

FileUserDefaults::FileUserDefaults(std::filesystem::path folder, const std::string& domain,
                                   std::shared_ptr<SystemLog> log)
    : folder_(withoutTrailingSeparator(std::move(folder))), fileName_(domain + ".plist"),
      path_(folder_ / fileName_), log_(std::move(log)),
      usable_(!folder_.empty() && FileIO::isPlainFileName(domain)), observers_(log_) {
    if (!usable_) {
        return;
    }
    const bool hasFolder = FileIO::makeFolders(folder_);
    // Read once the folder is watched, so that no outside write falls between the two, but before
    // the watch's thread runs, which may replace the values at any moment from then on.
    watch_ = std::make_unique<FolderWatch>(
        folder_, path_.string(),
        [this](const std::vector<std::string>& names, bool rescan) {
            if (rescan || std::find(names.begin(), names.end(), fileName_) != names.end()) {
                absorbFile();
            }
        },
        [this](const std::string& message) { report(message); });
    // Under the lock, so that a writer rewriting the file in place is never read half-way; where it
    // cannot be taken, the file is read as it stands.
    const std::optional<FileLock> domainLock = hasFolder ? lockDomain() : std::nullopt;
    if (domainLock) {
        // Before anything changes in the folder, which tells whether the file that went was the one
        // the copy was made beside.
        restoreLastWritten();
        // No writer of the domain is half-way, so every temporary file is a crash's.
        FileIO::removeLeftoverTemporaryFiles(path_);
    }
    FileContents contents = readFile();
    // Nothing is held yet to keep, and the first write tells of the file as it moves it aside.
    damageTold_ = !contents.entries && !contents.missing;
    values_ = std::move(contents.entries).value_or(PropertyList::Dictionary{});
    if (struct stat status{}; ::stat(path_.c_str(), &status) == 0) {
        writtenBeforeOpening_ =
            static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
    }
    watch_->start();
}

void FileUserDefaults::restoreLastWritten() const {
    // A file removed or damaged in place, and the program killed before it wrote the file back,
    // leaves what it last wrote beside it. A file another writer put in its place is newer, and so
    // is what such a writer left: the copy is taken back only in place of the file it was made
    // beside, kept linked (an earlier version's copy was itself that link).
    struct stat beside {};
    struct stat file {};
    struct stat folder {};
    if (::lstat(keptBesidePath().c_str(), &beside) != 0 && ::lstat(lastWrittenPath().c_str(), &beside) != 0) {
        return;
    }
    const bool missing = ::lstat(path_.c_str(), &file) != 0 && errno == ENOENT;
    if (missing) {
        // Gone: the file it was made beside has no other name, and its going was the last change
        // in the folder (the one change stamps both); else another file came and went since.
        if (beside.st_nlink != 1 || ::stat(folder_.c_str(), &folder) != 0 ||
            !sameChange(beside.st_ctim, folder.st_mtim)) {
            return;
        }
    } else if (file.st_dev != beside.st_dev || file.st_ino != beside.st_ino || readFile().entries) {
        return;
    }
    const FileContents kept = readSettings(lastWrittenPath());
    const auto xml = kept.entries ? PlistConversion::xmlFromDictionary(*kept.entries) : std::nullopt;
    const FileContents found = readFile();
    struct stat copy {};
    const bool copyTimed = ::stat(lastWrittenPath().c_str(), &copy) == 0;
    if (!xml || found.entries || writeFile(*xml, found, true) != Written::done) {
        return;
    }
    // As old as the settings it holds, for what compares the file's time with others'.
    if (copyTimed) {
        const std::array<struct timespec, 2> times{copy.st_atim, copy.st_mtim};
        ::utimensat(AT_FDCWD, path_.c_str(), times.data(), 0);
    }
    report(fmt::format(
        "The settings file {} {}; the settings last written, kept in {}, are taken again{}.", path_.string(),
        missing ? "was gone" : fmt::format("cannot be read ({})", found.problem), lastWrittenPath().string(),
        missing ? "" : fmt::format(", and the damaged file is kept as {}.bad", path_.string())));
}

std::filesystem::path FileUserDefaults::keptBesidePath() const {
    return folder_ / ("." + fileName_ + ".last-beside");
}

std::filesystem::path FileUserDefaults::lastWrittenPath() const {
    return path_.string() + ".last";
}

std::optional<std::filesystem::path> FileUserDefaults::standardFolder() {
    return UserFolder::resolve(UserFolder::environment("XDG_CONFIG_HOME"), UserFolder::environment("HOME"),
                               ".config");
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

FileUserDefaults::~FileUserDefaults() {
    // The watch's thread ends first, so nothing takes in the file while it is written back.
    watch_.reset();
    std::lock_guard lock(mutex_);
    // Looked at again: a file made unreadable by its mode is no change the watch hears of.
    if (!values_.empty() && !readFile().entries) {
        // No one hears of it any more: the program is ending.
        store({});
    }
}

bool FileUserDefaults::setValues(const PropertyList::Dictionary& values,
                                 const std::vector<std::string>& removedKeys) {
    return edit([&](const Stored&) { return Edit{values, removedKeys}; });
}

bool FileUserDefaults::edit(const Editor& editor) {
    std::optional<std::vector<std::string>> changed;
    {
        std::lock_guard lock(mutex_);
        changed = store(editor);
    }
    if (!changed) {
        return false;
    }
    observers_.notify(*changed);
    return true;
}

std::optional<std::vector<std::string>> FileUserDefaults::store(const Editor& editor) {
    if (!usable_) {
        return std::nullopt;
    }
    const auto domainLock = lockDomain();
    if (!domainLock) {
        return std::nullopt;
    }
    // Only a writer that takes no lock can put a file where one was missing; its file is read in turn.
    for (int attempt = 1;; ++attempt) {
        // Start from the file, not from memory: another process may have written since we last read.
        // A file that is gone or cannot be read is no one's write: what was held last is what the
        // change applies to, and what is written back.
        const FileContents contents = readFile();
        // Values are held only once a file was read or written, so a file gone or unreadable since
        // has lost them: they go back into it with any change, or with none.
        const bool lostFromTheFile = !contents.entries && !values_.empty();
        PropertyList::Dictionary stored = contents.entries.value_or(values_);
        const Edit change = editor ? editor([&stored](const std::string& key) -> std::optional<PropertyList> {
            const auto found = stored.find(key);
            return found == stored.end() ? std::nullopt : std::optional(found->second);
        })
                                   : Edit{};
        const PropertyList::Dictionary next =
            DefaultsChange::applied(stored, change.values, change.removedKeys);
        if (next != stored || lostFromTheFile) {
            // Refused before anything on disk changes: a value no file can hold or read back.
            const auto xml = PlistConversion::xmlFromDictionary(next);
            if (!xml) {
                return std::nullopt;
            }
            const Written written = writeFile(*xml, contents);
            if (written == Written::overtaken && attempt < maxAttempts) {
                continue;
            }
            if (written != Written::done) {
                if (written == Written::overtaken) {
                    report(fmt::format("The settings in {} could not be saved: another writer keeps putting "
                                       "a file in its place.",
                                       path_.string()));
                }
                return std::nullopt;
            }
            if (contents.missing && lostFromTheFile) {
                report(fmt::format("The settings file {} was gone; the settings read last are written to it "
                                   "again.",
                                   path_.string()));
            }
            damageTold_ = false;
            // What a reader will find, which can differ from `next` (dates keep whole seconds).
            stored = PlistConversion::dictionaryFromXml(*xml).value_or(next);
        }
        // Reports what changed since our last read, including other processes' writes found here.
        return replaceValues(std::move(stored));
    }
}

std::optional<FileLock> FileUserDefaults::lockDomain() const {
    // Opened by path each time: the folder may have been removed and re-created since the last write.
    const auto lockPath = folder_ / ("." + fileName_ + ".lock");
    if (!FileIO::makeFolders(folder_)) {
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

FileUserDefaults::FileContents FileUserDefaults::readFile() const {
    if (!usable_) {
        return {PropertyList::Dictionary{}, {}};
    }
    return readSettings(path_);
}

FileUserDefaults::FileContents FileUserDefaults::readSettings(const std::filesystem::path& path) {
    // Never follow a link, and never wait on a FIFO or device someone put in the file's place.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            return {std::nullopt, {}, true};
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

int FileUserDefaults::keepAside() const {
    const std::string kept = path_.string() + ".bad";
    auto keptPath = [&](int age) {
        return std::filesystem::path(age == 0 ? kept : kept + "." + std::to_string(age));
    };
    std::error_code error;
    std::filesystem::remove_all(keptPath(keptDamagedFiles - 1), error);
    for (int age = keptDamagedFiles - 2; age >= 0; --age) {
        std::filesystem::rename(keptPath(age), keptPath(age + 1), error);
    }
    if (::link(path_.c_str(), kept.c_str()) == 0) {
        return 0;
    }
    // What cannot be linked (a folder, or a file on a file system without links) is moved aside
    // instead; the new file is written by then and follows at once.
    return ::rename(path_.c_str(), kept.c_str()) == 0 ? 0 : errno;
}

FileUserDefaults::Written FileUserDefaults::writeFile(const std::string& xml, const FileContents& found,
                                                      bool damageTold) const {
    // The temporary file sits in the same folder so that the rename replaces the file atomically.
    std::string temporary = (folder_ / (temporaryPrefix() + std::string(randomNamePart))).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        report(fmt::format("The settings in {} could not be saved: {}", path_.string(), errorText(error)));
        return Written::failed;
    }
    int error = 0;
    if (FileIO::writeAll(fd, xml) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    // Only once the new file is whole: a full disk leaves the unreadable one where it was.
    const bool damaged = !found.entries && !found.missing;
    if (error == 0 && damaged) {
        if (const int keepError = keepAside(); keepError != 0) {
            ::unlink(temporary.c_str());
            report(fmt::format("The settings file {} cannot be read ({}) and cannot be moved aside ({}); it "
                               "is left as it is and no setting is saved over it.",
                               path_.string(), found.problem, errorText(keepError)));
            return Written::failed;
        }
    }
    if (error == 0) {
        error = moveIntoPlace(temporary, found.missing);
    }
    if (error == 0) {
        keepLastWritten(xml, temporary);
    }
    if (error == EEXIST) {
        ::unlink(temporary.c_str());
        return Written::overtaken;
    }
    if (error != 0) {
        // The old file was never written; a damaged one may be kept aside as well.
        ::unlink(temporary.c_str());
        report(fmt::format("The settings in {} could not be saved: {}", path_.string(), errorText(error)));
        return Written::failed;
    }
    if (damaged && !damageTold) {
        report(fmt::format("The settings file {} cannot be read ({}); it is kept as {}.bad and written anew "
                           "from the settings held.",
                           path_.string(), found.problem, path_.string()));
    }
    // The new file is in place; only whether it survives a power cut is unsure when this fails.
    if (const int syncError = syncFolder(folder_); syncError != 0) {
        report(fmt::format("The settings in {} were saved, but the folder could not be synced: {}",
                           path_.string(), errorText(syncError)));
    }
    return Written::done;
}

void FileUserDefaults::keepLastWritten(const std::string& xml, const std::string& freedName) const {
    // A file of its own, so that no damage in place of the settings file reaches it: written whole
    // under a temporary name and renamed over the one kept before, so that a kill half-way leaves
    // only a temporary file the next start clears.
    std::string temporary = (folder_ / (temporaryPrefix() + std::string(randomNamePart))).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const bool whole = !FileIO::writeAll(fd, xml) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !whole || ::rename(temporary.c_str(), lastWrittenPath().c_str()) != 0) {
        ::unlink(temporary.c_str());
        return;
    }
    // Then the file it was made beside, linked under the name the new file left free. After the
    // copy, so that a kill between the two leaves a copy that no file is taken for, rather than an
    // older copy taken for the newer file's. A file system without links keeps no such file, and
    // the copy is then never taken back.
    if (::link(path_.c_str(), freedName.c_str()) == 0 &&
        ::rename(freedName.c_str(), keptBesidePath().c_str()) != 0) {
        ::unlink(freedName.c_str());
    }
}

int FileUserDefaults::moveIntoPlace(const std::string& temporary, bool missing) const {
    // Where the file is missing, a file put there meanwhile is another writer's, not to be written over.
    if (missing && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // A file system that cannot refuse to replace is written as any other.
    if (missing && errno != EINVAL) {
        return errno;
    }
    return ::rename(temporary.c_str(), path_.c_str()) == 0 ? 0 : errno;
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

void FileUserDefaults::synchronize() {
    absorbFile();
}

void FileUserDefaults::absorbFile() {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        FileContents contents = readFile();
        // Damage or a removal is no one's change of the settings: taken as one, it would put every
        // setting back to its default, here and on every machine that syncs with this one.
        const auto keep = [&] {
            if (!damageTold_) {
                damageTold_ = true;
                const std::string what =
                    contents.missing ? "is gone" : fmt::format("cannot be read ({})", contents.problem);
                report(fmt::format("The settings file {} {}; the settings read last are kept and written to "
                                   "it again at the next save, or when the program ends.",
                                   path_.string(), what));
            }
        };
        if (contents.missing && !values_.empty()) {
            // Written back at once, so that a start after a kill still finds what was held.
            std::optional<std::vector<std::string>> written = store({});
            if (!written) {
                keep();
                return;
            }
            // Empty, unless another writer's file took its place meanwhile.
            changed = std::move(*written);
        } else if (contents.missing) {
            // Nothing is held that the file could have lost.
            return;
        } else if (!contents.entries) {
            keep();
            return;
        } else {
            damageTold_ = false;
            changed = replaceValues(std::move(*contents.entries));
        }
    }
    observers_.notify(changed);
}

} // namespace kestrova::platform
