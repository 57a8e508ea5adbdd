#pragma once

// User defaults kept as one XML property-list file per domain, `<folder>/<domain>.plist`, which
// other processes may write too. Every write re-reads the file under a lock on the folder, applies
// its one change and replaces the file atomically, so concurrent writers do not undo each other's
// keys. A background thread notices when another process replaces or rewrites the file and reports
// the keys whose values changed. A damaged file never stops the defaults: what cannot be read is
// left out, and the next write replaces the file with what could be read plus the change.

#include "core/support/PropertyList.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/defaults/UserDefaultsObservers.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::platform {

class FileUserDefaults final : public UserDefaults {
public:
    /// The domain in `standardFolder()`; without one, nothing is read and every write fails.
    explicit FileUserDefaults(const std::string& domain);
    /// The domain in `folder`, which is created when missing. `domain` is a plain file name.
    FileUserDefaults(std::filesystem::path folder, const std::string& domain);
    ~FileUserDefaults() override;
    FileUserDefaults(const FileUserDefaults&) = delete;
    FileUserDefaults& operator=(const FileUserDefaults&) = delete;

    /// "Kestrova" in `$XDG_CONFIG_HOME` when that is an absolute path, else in `$HOME/.config`;
    /// nothing when neither is known.
    static std::optional<std::filesystem::path> standardFolder();

    const std::filesystem::path& path() const { return path_; }

    std::optional<PropertyList> value(const std::string& key) const override;
    bool setValue(const std::string& key, const PropertyList& value) override;
    bool removeValue(const std::string& key) override;
    void synchronize() override;
    [[nodiscard]] Observation observe(std::vector<std::string> keys, KeyObserver observer) override;

private:
    class Descriptor {
    public:
        explicit Descriptor(int fd) : fd_(fd) {}
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
        int get() const { return fd_; }

    private:
        int fd_;
    };

    bool change(const std::string& key, const std::optional<PropertyList>& value);
    PropertyList::Dictionary readFile() const;
    /// Replaces the file; answers the entries as they read back from it, or nothing on failure.
    std::optional<PropertyList::Dictionary> writeFile(const PropertyList::Dictionary& entries) const;
    /// Takes `entries` as the current values and answers the keys that changed. Needs `mutex_`.
    std::vector<std::string> replaceValues(PropertyList::Dictionary entries);
    void watch();
    bool drainEventsConcerningFile() const;
    void absorbFile();

    std::filesystem::path folder_;
    std::string fileName_;
    std::filesystem::path path_;
    // In this order: the folder exists before it is watched.
    Descriptor folderFd_;
    Descriptor inotifyFd_;
    Descriptor stopFd_;
    mutable std::mutex mutex_;
    PropertyList::Dictionary values_;
    UserDefaultsObservers observers_;
    std::thread watcher_;
};

} // namespace kestrova::platform
