#include "platform/cloud/DirectoryCloudStore.hpp"

#include "platform/defaults/DefaultsChange.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/UserFolder.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrova::platform {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

bool isPlain(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '-' || character == '_' || character == '.';
}

std::optional<int> hexValue(char digit) {
    const auto position = hexDigits.find(digit);
    return position == std::string_view::npos ? std::nullopt : std::optional(static_cast<int>(position));
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        const auto high = index + 2 < text.size() ? hexValue(text[index + 1]) : std::nullopt;
        const auto low = high ? hexValue(text[index + 2]) : std::nullopt;
        if (!low) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(*high * 16 + *low));
        index += 2;
    }
    return decoded;
}

/// A key the store can hold and read back: within the key limit, and nothing a path is made of.
bool isStorableKey(std::string_view key) {
    return !key.empty() && key.size() <= CloudLimits::maxKeyBytes &&
           key.find('/') == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

/// Whether `path` is the temporary file of a write of a value that has been left long enough for
/// no writer to be at work on it still.
bool isLeftover(const std::filesystem::path& path) {
    const auto target = FileIO::temporaryFileTarget(path.filename().string());
    struct stat status {};
    return target && DirectoryCloudStore::keyOfFileName(*target) && ::lstat(path.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode) &&
           static_cast<double>(::time(nullptr) - status.st_mtime) >=
               DirectoryCloudStore::leftoverAge.inSeconds();
}

} // namespace

std::optional<std::filesystem::path>
DirectoryCloudStore::resolveFolder(std::optional<std::string_view> xdgDataHome,
                                   std::optional<std::string_view> home) {
    const auto folder = UserFolder::resolve(xdgDataHome, home, ".local/share");
    return folder ? std::optional(*folder / "cloud") : std::nullopt;
}

const std::optional<std::filesystem::path>& DirectoryCloudStore::standardFolder() {
    static const std::optional<std::filesystem::path> folder =
        resolveFolder(UserFolder::environment("XDG_DATA_HOME"), UserFolder::environment("HOME"));
    return folder;
}

std::string DirectoryCloudStore::fileName(std::string_view key) {
    std::string name;
    for (std::size_t index = 0; index < key.size(); ++index) {
        const char character = key[index];
        if (isPlain(character) && !(index == 0 && character == '.')) {
            name.push_back(character);
        } else {
            const auto byte = static_cast<unsigned char>(character);
            name += {'%', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
        }
    }
    return name + std::string(fileExtension);
}

std::optional<std::string> DirectoryCloudStore::keyOfFileName(std::string_view name) {
    if (!name.ends_with(fileExtension)) {
        return std::nullopt;
    }
    std::optional<std::string> key = percentDecoded(name.substr(0, name.size() - fileExtension.size()));
    // Only the one spelling the store writes: no other name can stand for the same key.
    if (!key || !isStorableKey(*key) || fileName(*key) != name) {
        return std::nullopt;
    }
    return key;
}

std::shared_ptr<DirectoryCloudStore> DirectoryCloudStore::make(std::filesystem::path folder,
                                                               std::shared_ptr<MainQueue> mainQueue,
                                                               std::shared_ptr<SystemLog> log,
                                                               KeyRank keyRank) {
    return std::make_shared<DirectoryCloudStore>(Passkey{}, std::move(folder), std::move(mainQueue),
                                                 std::move(log), std::move(keyRank));
}

DirectoryCloudStore::DirectoryCloudStore(Passkey, std::filesystem::path folder,
                                         std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemLog> log,
                                         KeyRank keyRank)
    : folder_(std::move(folder)), mainQueue_(std::move(mainQueue)), log_(std::move(log)),
      keyRank_(std::move(keyRank)) {}

std::optional<PropertyList> DirectoryCloudStore::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> DirectoryCloudStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) {
        keys.push_back(key);
    }
    return keys;
}

bool DirectoryCloudStore::set(const PropertyList& value, const std::string& key) {
    Written written;
    {
        std::lock_guard lock(mutex_);
        const std::optional<std::string> xml = PlistConversion::xmlFromValue(value);
        // What any store reading the file will find (dates keep whole seconds), so that the watch
        // takes this write for no change; nothing when no store could read it back.
        std::optional<PropertyList> stored = xml ? valueOfFile(key, *xml) : std::nullopt;
        if (!isStorableKey(key) || !stored || !admits(key, CloudLimits::valueSize(key, *stored))) {
            post(CloudChangeReason::quotaViolation, {key});
            return false;
        }
        written = write(key, *xml, *stored);
    }
    if (!written.changed.empty()) {
        post(CloudChangeReason::server, written.changed);
    }
    return written.held;
}

DirectoryCloudStore::Written DirectoryCloudStore::write(const std::string& key, const std::string& xml,
                                                        const PropertyList& stored) {
    const std::size_t size = CloudLimits::valueSize(key, stored);
    // A key that does not fit beside those held, or is not held past the limits, pushes out keys
    // that rank after it: the folder is read whole to drop them, as every store reading it will.
    const bool readWhole = !limits_.admits(key, size) || (firstIgnoredRank_ && !values_.contains(key));
    // Rewriting what the file holds already would only wake every store watching the folder.
    if (fileValue(key).value != stored) {
        if (const std::error_code error = FileIO::replaceAtomically(folder_ / fileName(key), xml)) {
            report(fmt::format("The value of {} could not be saved in {}: {}", key, folder_.string(),
                               error.message()));
            return {};
        }
    }
    if (!readWhole) {
        cache(key, stored);
        return {true, {}};
    }
    Written written{false, readFolder()};
    std::erase(written.changed, key);
    written.held = values_.contains(key);
    if (!written.held) {
        post(CloudChangeReason::quotaViolation, {key});
    }
    return written;
}

void DirectoryCloudStore::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!isStorableKey(key)) {
        return;
    }
    const auto path = folder_ / fileName(key);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        report(fmt::format("The value of {} could not be removed from {}: {}", key, folder_.string(),
                           std::generic_category().message(errno)));
        return;
    }
    cache(key, std::nullopt);
}

bool DirectoryCloudStore::synchronize() {
    if (!ensureFolder()) {
        return false;
    }
    if (!watch_) {
        // Watch first, then read, so that no change falls between the two unnoticed.
        watch_ = std::make_unique<FolderWatch>(
            folder_, folder_.string(),
            [this](const std::vector<std::string>& names, bool rescan) { noticed(names, rescan); },
            [this](const std::string& message) { report(message); });
        {
            // The first read reports nothing: nothing was held before it.
            std::lock_guard lock(mutex_);
            readFolder();
        }
        watch_->start();
    }
    return true;
}

bool DirectoryCloudStore::ensureFolder() const {
    return FileIO::makeFolders(folder_) && ::access(folder_.c_str(), R_OK | W_OK | X_OK) == 0;
}

std::optional<PropertyList> DirectoryCloudStore::valueOfFile(std::string_view key, std::string_view bytes) {
    auto value = bytes.size() <= PlistConversion::maxXmlSize ? PropertyListBytes::read(bytes) : std::nullopt;
    if (!value || CloudLimits::valueSize(key, *value) > CloudLimits::maxValueBytes) {
        return std::nullopt;
    }
    return value;
}

DirectoryCloudStore::FileValue DirectoryCloudStore::fileValue(const std::string& key) const {
    // Never through a link, and never waiting on a FIFO put in a file's place.
    const FileDescriptor file(
        ::open((folder_ / fileName(key)).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen() && (errno == ENOENT || errno == ENOTDIR)) {
        return {};
    }
    const auto bytes = file.isOpen() ? FileIO::readWhole(file, PlistConversion::maxXmlSize) : std::nullopt;
    return {true, bytes ? valueOfFile(key, *bytes) : std::nullopt};
}

std::optional<PropertyList> DirectoryCloudStore::currentValue(const std::string& key) const {
    FileValue file = fileValue(key);
    if (!file.exists || file.value) {
        return std::move(file.value);
    }
    const auto held = values_.find(key);
    return held == values_.end() ? std::nullopt : std::optional(held->second);
}

bool DirectoryCloudStore::admits(const std::string& key, std::size_t size) const {
    const int rank = rankOf(key);
    // Past the limits, a key beyond those held that ranks with the first left out, or after it,
    // would be dropped again at the next whole read.
    if (firstIgnoredRank_ && rank >= *firstIgnoredRank_ && !values_.contains(key)) {
        return false;
    }
    // Keys are read by rank: one fits when it fits beside those that rank before it or with it.
    return limits_.admits(key, size) ||
           limits_.admits(key, size, [this, rank](const std::string& held) { return rankOf(held) <= rank; });
}

std::vector<std::string> DirectoryCloudStore::readFolder() {
    // By rank, then by name.
    std::vector<std::pair<int, std::string>> keys;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        if (auto key = keyOfFileName(entry->path().filename().string())) {
            const int rank = rankOf(*key);
            keys.emplace_back(rank, std::move(*key));
        } else if (isLeftover(entry->path())) {
            ::unlink(entry->path().c_str());
        }
    }
    std::sort(keys.begin(), keys.end());
    PropertyList::Dictionary values;
    CloudLimits limits;
    std::optional<std::pair<int, std::string>> firstIgnored;
    std::size_t ignored = 0;
    for (const auto& [rank, key] : keys) {
        std::optional<PropertyList> value = firstIgnored ? std::nullopt : currentValue(key);
        const std::size_t size = value ? CloudLimits::valueSize(key, *value) : 0;
        if (value && limits.admits(key, size)) {
            limits.record(key, size);
            values.emplace(key, std::move(*value));
        } else if (value || firstIgnored) {
            firstIgnored = firstIgnored.value_or(std::pair(rank, key));
            ++ignored;
        }
    }
    if (firstIgnored && !firstIgnoredRank_) {
        report(fmt::format("The cloud folder {} holds more than {} keys or {} bytes in all: from the key {} "
                           "on, taking the program's own keys first, its {} files are ignored.",
                           folder_.string(), CloudLimits::maxKeys, CloudLimits::maxTotalBytes,
                           firstIgnored->second, ignored));
    }
    firstIgnoredRank_ = firstIgnored ? std::optional(firstIgnored->first) : std::nullopt;
    std::vector<std::string> changed = DefaultsChange::changedKeys(values_, values);
    values_ = std::move(values);
    limits_ = std::move(limits);
    return changed;
}

std::optional<std::vector<std::string>>
DirectoryCloudStore::readFiles(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::optional<PropertyList>>> updates;
    CloudLimits limits = limits_;
    for (const std::string& name : names) {
        const auto key = keyOfFileName(name);
        if (!key) {
            continue;
        }
        auto value = currentValue(*key);
        const auto held = values_.find(*key);
        if (value == (held == values_.end() ? std::nullopt : std::optional(held->second))) {
            continue;
        }
        if (!value) {
            limits.forget(*key);
        } else if (const std::size_t size = CloudLimits::valueSize(*key, *value); limits.admits(*key, size)) {
            limits.record(*key, size);
        } else {
            return std::nullopt;
        }
        updates.emplace_back(*key, std::move(value));
    }
    std::vector<std::string> changed;
    for (const auto& [key, value] : updates) {
        cache(key, value);
        changed.push_back(key);
    }
    return changed;
}

void DirectoryCloudStore::noticed(const std::vector<std::string>& names, bool rescan) {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        auto read = rescan || firstIgnoredRank_ ? std::nullopt : readFiles(names);
        changed = read ? std::move(*read) : readFolder();
    }
    if (!changed.empty()) {
        post(CloudChangeReason::server, changed);
    }
}

void DirectoryCloudStore::cache(const std::string& key, const std::optional<PropertyList>& value) {
    if (value) {
        limits_.record(key, CloudLimits::valueSize(key, *value));
        values_[key] = *value;
    } else {
        limits_.forget(key);
        values_.erase(key);
    }
}

void DirectoryCloudStore::post(CloudChangeReason reason, const std::vector<std::string>& keys) {
    {
        std::lock_guard lock(reportsMutex_);
        waiting_[reason].insert(keys.begin(), keys.end());
        if (std::exchange(deliveryQueued_, true)) {
            return;
        }
    }
    mainQueue_->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->deliver();
        }
    });
}

void DirectoryCloudStore::deliver() {
    std::map<CloudChangeReason, std::set<std::string>> reports;
    {
        std::lock_guard lock(reportsMutex_);
        reports.swap(waiting_);
        deliveryQueued_ = false;
    }
    for (const auto& [reason, keys] : reports) {
        if (const auto handler = onChange()) {
            handler(reason, std::vector<std::string>(keys.begin(), keys.end()));
        }
    }
}

void DirectoryCloudStore::report(const std::string& message) const {
    if (log_) {
        log_->write(message);
    }
}

} // namespace kestrova::platform
