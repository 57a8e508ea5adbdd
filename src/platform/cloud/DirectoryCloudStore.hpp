#pragma once

// The key-value store of the running program: one folder that a file-sync engine may share between
// machines, one XML property-list file per key, `<encoded key>.plist`. The key is percent-encoded
// (every byte outside `A-Z a-z 0-9 - _ .`, and a leading "."), so no key can name a path, and only
// a file whose name is exactly an encoded key plus ".plist" is read: temporary files, hidden files
// and the conflict copies and partial files sync engines leave beside the real ones are ignored.
// A key holding "/" or NUL is refused, so that no file name decodes to a path either.
//
// What lies in the folder comes from other machines and is trusted no further than that. Only a
// regular file is read, never through a symbolic link and never a FIFO or device. A file that is
// no property list, is over the value limit or is larger than any settings file
// (`PlistConversion::maxXmlSize`) is no value; while it stands where a good value was read, the
// store keeps that value (a sync engine may be half-way through writing it), and only a file that
// is gone removes its key. A write whose file would be that large is refused. The store keeps the
// same limits as every store on read too: keys are taken by their rank (the program's own before
// any other, those it needs most first), each rank in the order of the names, and from the first
// that does not fit on, nothing is read; one log line says so. So files that others leave in the
// folder never push the program's keys out, and a write of a key makes room by dropping the last of
// the keys that rank after it. A write that fails (a full disk) is told in the log and answers
// false. Writes replace the file atomically, and a write of what the file holds already leaves it
// alone; the temporary files of writes that were killed half-way are removed once they are
// `leftoverAge` old, whenever the folder is read whole.
//
// Changes by other processes are noticed on a background thread and reported on the main queue as
// `server`. Reports wait for the main queue together, each key once: a key rewritten without end
// holds one place among them, and a change of another key goes with the next report.

#include "core/support/Duration.hpp"
#include "core/support/PropertyList.hpp"
#include "platform/cloud/CloudKeyValueStore.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/files/FolderWatch.hpp"
#include "platform/log/SystemLog.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

class DirectoryCloudStore final : public CloudKeyValueStore,
                                  public std::enable_shared_from_this<DirectoryCloudStore> {
    struct Passkey {};

public:
    /// Where a key stands in the order the folder is read: lower ranks first, the program's own
    /// keys before any other.
    using KeyRank = std::function<int(std::string_view key)>;

    static constexpr std::string_view fileExtension = ".plist";
    /// How old a temporary file must be to be taken for a killed write's, and not a live one's.
    static constexpr Duration leftoverAge = Duration::seconds(300);

    /// "Kestrova/cloud" under `xdgDataHome` when that is an absolute path, else under
    /// ".local/share" in `home` when that is; nothing when neither is.
    static std::optional<std::filesystem::path> resolveFolder(std::optional<std::string_view> xdgDataHome,
                                                              std::optional<std::string_view> home);
    /// The folder for this process, from its environment, resolved once on first use.
    static const std::optional<std::filesystem::path>& standardFolder();

    /// The file name of a key's value.
    static std::string fileName(std::string_view key);
    /// The key a file holds; nothing for any name that is not exactly a key's file name.
    static std::optional<std::string> keyOfFileName(std::string_view name);

    /// The value a file of `key` holds: nothing unless the bytes are a property list within the
    /// value limit and the file size limit.
    static std::optional<PropertyList> valueOfFile(std::string_view key, std::string_view bytes);

    /// Reads nothing until `synchronize` first succeeds. Without `keyRank`, every key ranks the same.
    static std::shared_ptr<DirectoryCloudStore> make(std::filesystem::path folder,
                                                     std::shared_ptr<MainQueue> mainQueue,
                                                     std::shared_ptr<SystemLog> log, KeyRank keyRank);
    DirectoryCloudStore(Passkey, std::filesystem::path folder, std::shared_ptr<MainQueue> mainQueue,
                        std::shared_ptr<SystemLog> log, KeyRank keyRank);
    DirectoryCloudStore(const DirectoryCloudStore&) = delete;
    DirectoryCloudStore& operator=(const DirectoryCloudStore&) = delete;

    std::optional<PropertyList> object(const std::string& key) const override;
    /// A value past the limits stores nothing and is reported later as `quotaViolation`.
    bool set(const PropertyList& value, const std::string& key) override;
    void removeObject(const std::string& key) override;
    std::vector<std::string> keys() const override;
    /// Makes the folder (mode 0700) when missing, then reads it and starts noticing changes; false
    /// when it is not a folder this user can read and write.
    bool synchronize() override;
    /// There is no account: the folder is the user's own.
    bool isSignedIn() const override { return true; }

private:
    struct FileValue {
        bool exists = false;
        /// Nothing while the file holds no value.
        std::optional<PropertyList> value;
    };

    bool ensureFolder() const;
    int rankOf(std::string_view key) const { return keyRank_ ? keyRank_(key) : 0; }
    FileValue fileValue(const std::string& key) const;
    /// What the store holds for `key` now: its file's value, or while the file is there but no
    /// value, the value held before; nothing once the file is gone. Needs `mutex_`.
    std::optional<PropertyList> currentValue(const std::string& key) const;
    /// Whether a value of `size` bytes may be held under `key`. Needs `mutex_`.
    bool admits(const std::string& key, std::size_t size) const;
    struct Written {
        /// Whether the store holds the value now.
        bool held = false;
        /// The keys of others that changed on the way.
        std::vector<std::string> changed;
    };
    /// Writes the file of `key` and takes its value. Needs `mutex_`.
    Written write(const std::string& key, const std::string& xml, const PropertyList& stored);
    /// Reads the folder whole, takes what it holds and answers the keys that changed; removes the
    /// leftovers of killed writes on the way. Needs `mutex_`.
    std::vector<std::string> readFolder();
    /// Takes the values of the files named; answers the keys that changed, or nothing when they
    /// do not fit and the folder must be read whole. Needs `mutex_`.
    std::optional<std::vector<std::string>> readFiles(const std::vector<std::string>& names);
    /// On the watch's thread: compares what changed with the cache and reports the difference.
    void noticed(const std::vector<std::string>& names, bool rescan);
    /// Takes `value` (nothing: removed) as the key's cached value. Needs `mutex_`.
    void cache(const std::string& key, const std::optional<PropertyList>& value);
    /// Adds the keys to the reports waiting for the main queue, and has the queue deliver them
    /// unless it is to already.
    void post(CloudChangeReason reason, const std::vector<std::string>& keys);
    /// On the main queue: tells the handler every report waiting.
    void deliver();
    void report(const std::string& message) const;

    std::filesystem::path folder_;
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<SystemLog> log_;
    // Held across a write and its cache update, so that the watch never takes a file for another
    // process's change while this one is half-way through writing it.
    mutable std::mutex mutex_;
    KeyRank keyRank_;
    PropertyList::Dictionary values_;
    CloudLimits limits_;
    // The rank of the first key left out when the folder held more than the limits when last read
    // whole: then no key of that rank or after beyond those held is taken, and each change reads
    // the folder whole, so that the keys held stay the first in order.
    std::optional<int> firstIgnoredRank_;
    std::mutex reportsMutex_;
    std::map<CloudChangeReason, std::set<std::string>> waiting_;
    bool deliveryQueued_ = false;
    // Last, so that the watch's thread ends before anything it uses goes.
    std::unique_ptr<FolderWatch> watch_;
};

} // namespace kestrova::platform
