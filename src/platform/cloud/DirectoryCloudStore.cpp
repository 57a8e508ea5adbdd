#include "platform/cloud/DirectoryCloudStore.hpp"

#include "platform/defaults/DefaultsChange.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/UserFolder.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <cerrno>
#include <fmt/format.h>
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
                                                               std::shared_ptr<SystemLog> log) {
    return std::make_shared<DirectoryCloudStore>(Passkey{}, std::move(folder), std::move(mainQueue),
                                                 std::move(log));
}

DirectoryCloudStore::DirectoryCloudStore(Passkey, std::filesystem::path folder,
                                         std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemLog> log)
    : folder_(std::move(folder)), mainQueue_(std::move(mainQueue)), log_(std::move(log)) {}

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

void DirectoryCloudStore::set(const PropertyList& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    const std::optional<std::string> xml = PlistConversion::xmlFromValue(value);
    // What any store reading the file will find (dates keep whole seconds), so that the watch
    // takes this write for no change; nothing when no store could read it back.
    std::optional<PropertyList> stored = xml ? valueOfFile(key, *xml) : std::nullopt;
    if (!isStorableKey(key) || !stored || !limits_.admits(key, CloudLimits::valueSize(key, *stored))) {
        post(CloudChangeReason::quotaViolation, {key});
        return;
    }
    if (const std::error_code error = FileIO::replaceAtomically(folder_ / fileName(key), *xml)) {
        report(fmt::format("The value of {} could not be saved in {}: {}", key, folder_.string(),
                           error.message()));
        return;
    }
    cache(key, stored);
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
        PropertyList::Dictionary values = readFolder();
        {
            std::lock_guard lock(mutex_);
            for (const auto& [key, value] : values) {
                cache(key, value);
            }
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

std::optional<PropertyList> DirectoryCloudStore::readFile(const std::string& key) const {
    const auto bytes = FileIO::readWhole(folder_ / fileName(key), PlistConversion::maxXmlSize);
    return bytes ? valueOfFile(key, *bytes) : std::nullopt;
}

PropertyList::Dictionary DirectoryCloudStore::readFolder() const {
    PropertyList::Dictionary values;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const auto key = keyOfFileName(entry.path().filename().string());
        if (auto value = key ? readFile(*key) : std::nullopt) {
            values.emplace(*key, std::move(*value));
        }
    }
    return values;
}

void DirectoryCloudStore::noticed(const std::vector<std::string>& names, bool rescan) {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        if (rescan) {
            PropertyList::Dictionary values = readFolder();
            changed = DefaultsChange::changedKeys(values_, values);
            for (const std::string& key : changed) {
                const auto found = values.find(key);
                cache(key, found == values.end() ? std::nullopt : std::optional(found->second));
            }
        } else {
            for (const std::string& name : names) {
                const auto key = keyOfFileName(name);
                if (!key) {
                    continue;
                }
                const auto value = readFile(*key);
                const auto held = values_.find(*key);
                if (value != (held == values_.end() ? std::nullopt : std::optional(held->second))) {
                    cache(*key, value);
                    changed.push_back(*key);
                }
            }
        }
    }
    if (!changed.empty()) {
        post(CloudChangeReason::server, std::move(changed));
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

void DirectoryCloudStore::post(CloudChangeReason reason, std::vector<std::string> keys) {
    mainQueue_->async([weak = weak_from_this(), reason, keys = std::move(keys)] {
        const auto self = weak.lock();
        if (const auto handler = self ? self->onChange() : nullptr) {
            handler(reason, keys);
        }
    });
}

void DirectoryCloudStore::report(const std::string& message) const {
    if (log_) {
        log_->write(message);
    }
}

} // namespace kestrova::platform
