#include "platform/defaults/FileUserDefaults.hpp"

#include "platform/plist/PlistConversion.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace kestrova::platform {
namespace {

std::optional<std::filesystem::path> absolutePath(const char* text) {
    if (text == nullptr || text[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(text);
}

int openFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return -1;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int watchFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return -1;
    }
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A writer either replaces the file (moved to) or rewrites it in place (closed after writing).
    constexpr std::uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;
    if (fd >= 0 && ::inotify_add_watch(fd, folder.c_str(), events) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Holds the folder's lock, which every writer of the domain takes around its read-change-replace.
class FolderLock {
public:
    explicit FolderLock(int folderFd) : fd_(folderFd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR) {
            return false;
        }
        done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    return true;
}

std::vector<std::string> changedKeys(const PropertyList::Dictionary& before,
                                     const PropertyList::Dictionary& after) {
    std::set<std::string> keys;
    for (const auto& [key, value] : before) {
        auto found = after.find(key);
        if (found == after.end() || found->second != value) {
            keys.insert(key);
        }
    }
    for (const auto& [key, value] : after) {
        if (!before.contains(key)) {
            keys.insert(key);
        }
    }
    return {keys.begin(), keys.end()};
}

} // namespace

FileUserDefaults::Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileUserDefaults::FileUserDefaults(const std::string& domain)
    : FileUserDefaults(standardFolder().value_or(std::filesystem::path()), domain) {}

FileUserDefaults::FileUserDefaults(std::filesystem::path folder, const std::string& domain)
    : folder_(std::move(folder)), fileName_(domain + ".plist"), path_(folder_ / fileName_),
      folderFd_(openFolder(folder_)), inotifyFd_(watchFolder(folder_)),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Read only once the folder is watched, so that no outside write falls between the two.
    values_ = readFile();
    if (inotifyFd_.get() >= 0 && stopFd_.get() >= 0) {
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

bool FileUserDefaults::setValue(const std::string& key, const PropertyList& value) {
    return change(key, value);
}

bool FileUserDefaults::removeValue(const std::string& key) {
    return change(key, std::nullopt);
}

UserDefaults::Observation FileUserDefaults::observe(std::vector<std::string> keys, KeyObserver observer) {
    return observers_.add(std::move(keys), std::move(observer));
}

bool FileUserDefaults::change(const std::string& key, const std::optional<PropertyList>& value) {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        if (folderFd_.get() < 0) {
            return false;
        }
        const FolderLock folderLock(folderFd_.get());
        // Start from the file, not from memory: another process may have written since we last read.
        PropertyList::Dictionary stored = readFile();
        PropertyList::Dictionary next = stored;
        if (value) {
            next.insert_or_assign(key, *value);
        } else {
            next.erase(key);
        }
        if (next != stored) {
            auto written = writeFile(next);
            if (!written) {
                return false;
            }
            stored = std::move(*written);
        }
        // Reports what changed since our last read, including other processes' writes found here.
        changed = replaceValues(std::move(stored));
    }
    observers_.notify(changed);
    return true;
}

PropertyList::Dictionary FileUserDefaults::readFile() const {
    if (folderFd_.get() < 0) {
        return {};
    }
    const Descriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return {};
    }
    std::string text;
    std::array<char, 16384> buffer{};
    while (true) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(count));
        if (text.size() > PlistConversion::maxXmlSize) {
            return {};
        }
    }
    return PlistConversion::dictionaryFromXml(text);
}

std::optional<PropertyList::Dictionary>
FileUserDefaults::writeFile(const PropertyList::Dictionary& entries) const {
    const auto xml = PlistConversion::xmlFromDictionary(entries);
    if (!xml) {
        return std::nullopt;
    }
    // The temporary file sits in the same folder so that the rename replaces the file atomically.
    std::string temporary = (folder_ / ("." + fileName_ + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    bool written = writeAll(fd, *xml) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    // What a reader will find, which can differ from `entries` (dates keep whole seconds).
    return PlistConversion::dictionaryFromXml(*xml);
}

std::vector<std::string> FileUserDefaults::replaceValues(PropertyList::Dictionary entries) {
    std::vector<std::string> changed = changedKeys(values_, entries);
    values_ = std::move(entries);
    return changed;
}

void FileUserDefaults::watch() {
    std::array<pollfd, 2> watched{{{inotifyFd_.get(), POLLIN, 0}, {stopFd_.get(), POLLIN, 0}}};
    while (true) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        if ((watched[0].revents & POLLIN) == 0) {
            return;
        }
        if (drainEventsConcerningFile()) {
            absorbFile();
        }
    }
}

bool FileUserDefaults::drainEventsConcerningFile() const {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool concerned = false;
    while (true) {
        const ssize_t count = ::read(inotifyFd_.get(), buffer.data(), buffer.size());
        if (count <= 0) {
            return concerned;
        }
        for (ssize_t offset = 0; offset < count;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            const char* name = buffer.data() + offset + sizeof event;
            // Events can be lost when the queue overflows: then read the file anyway.
            concerned =
                concerned || (event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && fileName_ == name);
            offset += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void FileUserDefaults::synchronize() {
    absorbFile();
}

void FileUserDefaults::absorbFile() {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        changed = replaceValues(readFile());
    }
    observers_.notify(changed);
}

} // namespace kestrova::platform
