#pragma once

// The key-value store of the running program: one folder that a file-sync engine may carry between
// machines, in which no file has two writers, so that no engine ever sees a file changed on two
// machines. Each machine writes only in a folder of its own, `<encoded machine id>/`, one file per
// key, `<encoded key>.plist`, holding its latest write of the key (`CloudWrite`: the value or its
// removal, stamped with a time and the machine's id), and reads the folders of every machine. For
// each key the store answers the newest write among them: a value, or nothing for a removal, so a
// key removed on one machine is removed on all and an old copy of it never brings it back. A write
// is stamped later than every write of the key the store has seen, so that a write made after
// seeing another machine's wins whatever either clock says. The files at the top of the folder,
// one per key as earlier versions wrote them, are read as one writer's: a record there (a value
// stamped with "at" and "by") is weighed by its stamp against the record of the newest write in a
// machine's folder, and anything else there is older than any such write. They are never written
// or removed; one that changes after this machine wrote its key is told once, for that machine runs
// an earlier version, which never reads the machines' folders.
//
// Each write is a file of its own, `<encoded key>@<its time>.plist`, put in place whole; the reader
// takes the newest write of a key in each folder, and reads a machine's `<encoded key>.plist` as an
// earlier version of this layout wrote it. So a sync engine never sees a file change: a file is
// made, or removed, and no removal elsewhere meets a change of the same file, which engines that
// skip such conflicts would hold apart for good. A write stays until the one that replaced it has
// been in place `carryTime` (of those a start finds, only the few newest): an engine carries a new
// file and a removal apart, in any order, and may pull a file it announced a while ago, so a tree
// it carried half-way still holds this machine's previous write, and an announced file is still
// there to pull, however quick the changes. So does a write of its own that another machine's
// newer write replaced. A key changed faster than `writeSpacing`, once two of its replaced writes
// stay, has its file written at that pace with its latest value, answered at once all the same,
// so that an engine is never left more files than it can carry. An earlier version of this layout
// never reads these files: a change of another machine's `<encoded key>.plist` after this machine
// wrote the key is told once, as for the top files.
//
// Keys and machine ids are percent-encoded (every byte outside `A-Z a-z 0-9 - _ .`, and a leading
// "."), so that none names a path, and only a name that is exactly an encoded key plus ".plist" (an
// encoded id, for a folder) is read: hidden files, temporary files, backups and the conflict copies
// sync engines make (`.sync-conflict-`) are ignored. A key holding "/" or NUL, or naming such a
// copy, is refused, so that no file name decodes to a path or a copy either.
//
// The store writes a file as an unnamed file on the file system of its folder, linked into place
// once whole, so a process killed half-way leaves nothing an engine would carry, wherever the
// shared folder lies (another disk, a mount point, a link). Where the file system has no unnamed
// files it writes through a temporary file in a folder beside the shared one (`temporaryFolder`),
// or in its own folder when that is another file system, renamed into place; those of killed writes
// are removed once `leftoverAge` old, whenever the folder is read whole. A file of its own that is
// gone, damaged or older than the write the store holds for it is written back when the key is
// read; a write of its own that another machine's newer write of the key replaces is removed
// `carryTime` later, and a removal of its own `markerLifetime` old (by the capped reading of the
// clock stamps use) at once when no other write of the key is left in the folder. A write of what
// the store answers already writes nothing.
//
// Nothing but this machine writes in its own folder: what else stands there is cleared, each fault
// told once. An entry named as a file of a key that is no write of its own (a folder, a link, a
// damaged file) is removed, or moved beside the shared folder when it is a folder that holds
// anything; a write of another machine's copied there is removed, and so is a name that is a key's
// and "@" but no write's; a file in the place of the folder is moved aside. A file that could not
// be read for want of the process's means (no file descriptors or memory left, an interrupted call)
// is no damage and stays. A write there by this machine's id that this store never made, once it
// has read the folder, is told: another machine uses the same id; but one whose value is of no kind
// the key holds (`ValueCheck`) no machine of this program wrote, and is removed as damage.
//
// What lies in the folder comes from other machines and is trusted no further than that. Only a
// regular file is read, never through a symbolic link (for a machine's folder too) and never a FIFO
// or device. A file that is no write, is over the value limit or is larger than any settings file
// (`PlistConversion::maxXmlSize`), or would cost more to read than `PropertyListBounds` allows, holds
// nothing, and is told once; while it stands where a good write was read, the
// store keeps that write (a sync engine may be half-way through writing it), and only a file that
// is gone drops it. A write whose file would be that large is refused. The limits apply to the
// values the store answers, one per key, as every store keeps them: keys are taken by their rank
// (the program's own before any other, those it needs most first), each rank in the order of the
// names, and from the first that does not fit on, none is; one log line says so. So what others
// leave in the folder never pushes the program's keys out, and a write of a key makes room by
// dropping the last of the keys that rank after it. A write that fails (a full disk) is told in the
// log and answers false.
//
// Changes by other processes, in any machine's folder and by folders that appear, are noticed on a
// background thread and reported on the main queue as `server`, as are those a later `synchronize`
// finds. Reports wait for the main queue together, each key once: a key rewritten without end
// holds one place among them, and a change of another key goes with the next report.

#include "core/stamps/SyncStamp.hpp"
#include "core/support/Duration.hpp"
#include "core/support/PropertyList.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/cloud/CloudKeyValueStore.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/cloud/CloudWrite.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/files/FolderWatch.hpp"
#include "platform/log/SystemLog.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrova::platform {

class DirectoryCloudStore final : public CloudKeyValueStore,
                                  public std::enable_shared_from_this<DirectoryCloudStore> {
    struct Passkey {};

public:
    /// Where a key stands in the order the folder is read: lower ranks first, the program's own
    /// keys before any other.
    using KeyRank = std::function<int(std::string_view key)>;
    /// Whether `value` is of a kind the program writes under `key`.
    using ValueCheck = std::function<bool(std::string_view key, const PropertyList& value)>;

    static constexpr std::string_view fileExtension = ".plist";
    /// How old a temporary file must be to be taken for a killed write's, and not a live one's.
    static constexpr Duration leftoverAge = Duration::seconds(300);
    /// How long a removal stays in the folder, as long as a deleted item's marker: 90 days.
    static constexpr Duration markerLifetime = Duration::seconds(7'776'000);
    /// How long a machine's write stays once its next is in place, long enough for an engine to
    /// have carried the next one: by this run's uptime and by the stamps' clock (from the time of
    /// the write that replaced it), whichever ends first, so that restarts never lengthen it.
    static constexpr Duration carryTime = Duration::seconds(60);
    /// How many replaced writes of a key a start keeps at most, the newest, whatever the restarts.
    static constexpr std::size_t keptWrites = 4;
    /// The least time between two files of a key of its own once two replaced ones stay: a key
    /// changed faster writes its latest value at this pace, so that an engine is never left more
    /// files than it can carry within `carryTime`.
    static constexpr Duration writeSpacing = Duration::seconds(1);

    /// "Kestrova/cloud" under `xdgDataHome` when that is an absolute path, else under
    /// ".local/share" in `home` when that is; nothing when neither is.
    static std::optional<std::filesystem::path> resolveFolder(std::optional<std::string_view> xdgDataHome,
                                                              std::optional<std::string_view> home);
    /// The folder for this process, from its environment, resolved once on first use.
    static const std::optional<std::filesystem::path>& standardFolder();
    /// Where the store writes before a file is moved into `folder`: beside it, "<name>-temporary".
    static std::filesystem::path temporaryFolder(const std::filesystem::path& folder);

    /// The file name of a key's value: at the top of the folder, and in a machine's folder as the
    /// earlier version of this layout wrote it.
    static std::string fileName(std::string_view key);
    /// The key a file holds; nothing for any name that is not exactly a key's file name.
    static std::optional<std::string> keyOfFileName(std::string_view name);
    /// The file name of a machine's write of `key` stamped `stamp`.
    static std::string writeFileName(std::string_view key, const SyncStamp& stamp);
    /// The key a file in a machine's folder holds: a write's file name or a key's; nothing for any
    /// other name.
    static std::optional<std::string> keyOfWriteName(std::string_view name);
    /// The name of a machine's folder; nothing for an id the store cannot write under.
    static std::optional<std::string> folderName(std::string_view machineID);
    /// The machine whose folder `name` is; nothing for any name that is not exactly a folder name.
    static std::optional<std::string> machineOfFolderName(std::string_view name);

    /// The value a file of `key` at the top of the folder, as earlier versions wrote it, holds:
    /// nothing unless the bytes are a property list within the value limit and the file size limit.
    static std::optional<PropertyList> valueOfFile(std::string_view key, std::string_view bytes);

    /// A store writing as the machine `machineID`, stamping with `clock`. Reads nothing until
    /// `synchronize` first succeeds. Without `keyRank`, every key ranks the same; without
    /// `valueCheck`, every value is of a kind its key holds.
    static std::shared_ptr<DirectoryCloudStore> make(std::filesystem::path folder, std::string machineID,
                                                     std::shared_ptr<Clock> clock,
                                                     std::shared_ptr<MainQueue> mainQueue,
                                                     std::shared_ptr<SystemLog> log, KeyRank keyRank,
                                                     ValueCheck valueCheck = nullptr);
    DirectoryCloudStore(Passkey, std::filesystem::path folder, std::string machineID,
                        std::shared_ptr<Clock> clock, std::shared_ptr<MainQueue> mainQueue,
                        std::shared_ptr<SystemLog> log, KeyRank keyRank, ValueCheck valueCheck);
    DirectoryCloudStore(const DirectoryCloudStore&) = delete;
    DirectoryCloudStore& operator=(const DirectoryCloudStore&) = delete;
    /// Writes what waits for its turn.
    ~DirectoryCloudStore() override;

    /// Writes at once the file of every write of its own that waits for its turn.
    void finishWrites();

    std::optional<PropertyList> object(const std::string& key) const override;
    /// A value past the limits stores nothing and is reported later as `quotaViolation`.
    bool set(const PropertyList& value, const std::string& key) override;
    void removeObject(const std::string& key) override;
    std::vector<std::string> keys() const override;
    /// Makes the folder (mode 0700) when missing, or makes it 0700, then reads it whole and, the first time,
    /// starts noticing changes; false when it is not a folder this user can read and write, or the machine id
    /// names no folder.
    bool synchronize() override;
    /// There is no account: the folder is the user's own.
    bool isSignedIn() const override { return true; }
    bool earlierVersionWrites() const override { return earlierVersionWrites_; }
    bool idSharedElsewhere() const override { return idSharedElsewhere_; }

private:
    /// What the folder holds for one key.
    struct KeyWrites {
        /// The value of the file at the top, when there is one.
        std::optional<PropertyList> oldLayout;
        /// Each machine's write, by id.
        std::map<std::string, CloudWrite> machines;
        /// The write each machine's file of the earlier version of this layout held.
        std::map<std::string, CloudWrite> earlierLayout;

        /// The newest of the machines' writes; nothing when there is none.
        const CloudWrite* newest() const;
        /// What the store answers for the key.
        std::optional<PropertyList> answer() const;
    };

    /// Makes the folder when missing, this user's alone; false when this user cannot use it.
    bool ensureFolder();
    int rankOf(std::string_view key) const { return keyRank_ ? keyRank_(key) : 0; }
    std::filesystem::path ownFolder() const;
    /// Reads every file of `key` again and keeps its own files as the comment above says; answers
    /// what the store answers for it now. Needs `mutex_`.
    std::optional<PropertyList> refresh(const std::string& key);
    /// Writes `write` as this machine's file of `key`, and removes the files of the writes of `key`
    /// it replaces. Needs `mutex_`.
    std::error_code writeOwn(const std::string& key, const CloudWrite& write);
    /// Removes this machine's files of `key`. Needs `mutex_`.
    void removeOwnFiles(const std::string& key);
    /// Takes `newest` (none: a write replaced by another machine's, at `replacedAt` when known) as
    /// this machine's standing file of `key`, and removes every other file of its own of the key
    /// but those that stood until less than `carryTime` ago; a store that knew none takes all of
    /// `found` for such, and keeps at most `keptWrites` of them. Needs `mutex_`.
    void keepOwnFiles(const std::string& key, const std::string& newest,
                      const std::vector<std::string>& found = {},
                      std::optional<double> replacedAt = std::nullopt);
    /// Removes the files of its own whose time to stay is over, and has the main queue come back
    /// while any is left. Needs `mutex_`.
    void dropCarried();
    /// How long a file of `key` of its own waits for its turn (`writeSpacing`); nothing when it may
    /// be written now. Needs `mutex_`.
    std::optional<Duration> turnOf(const std::string& key) const;
    /// Writes the files of the keys whose latest write waits and whose turn came (all of them,
    /// `now`), and has the main queue come back while any waits. Needs `mutex_`.
    void writeUnwritten(bool now);
    /// Has the main queue write what waits after `wait`, unless it is to already. Needs `mutex_`.
    void queueUnwritten(Duration wait);
    /// Clears an entry of its own folder that is no write of its own. Needs `mutex_`.
    void clearOwnEntry(const std::string& name, const std::string& why);
    /// Makes its own folder, moving a file in its place aside. Needs `mutex_`.
    bool makeOwnFolder();
    /// Whether a value of `size` bytes may be held under `key`. Needs `mutex_`.
    bool admits(const std::string& key, std::size_t size) const;
    struct Written {
        /// Whether the store holds the value now.
        bool held = false;
        /// The keys of others that changed on the way.
        std::vector<std::string> changed;
    };
    /// This machine's write of `value` (nothing: a removal) under `key` now: later than every write
    /// of it seen. Needs `mutex_`.
    CloudWrite stamped(const std::string& key, std::optional<PropertyList> value) const;
    /// Writes this machine's file of `key` and takes its value. Needs `mutex_`.
    Written write(const std::string& key, const CloudWrite& own);
    /// Reads the folder whole, takes what it holds and answers the keys that changed; removes the
    /// leftovers of killed writes on the way. Needs `mutex_`.
    std::vector<std::string> readFolder();
    void removeLeftovers() const;
    /// Takes the values of the files named; answers the keys that changed, or nothing when they
    /// do not fit or name a folder not read yet, and the folder must be read whole. Needs `mutex_`.
    std::optional<std::vector<std::string>> readFiles(const std::vector<std::string>& names);
    /// On the watch's thread: compares what changed with the cache and reports the difference.
    void noticed(const std::vector<std::string>& names, bool rescan);
    /// Has the watch read the folder whole again soon when a reading was cut short for want of the
    /// process's means. Needs `mutex_`.
    void retryIfShort();
    /// Takes `value` (nothing: removed) as the key's cached value. Needs `mutex_`.
    void cache(const std::string& key, const std::optional<PropertyList>& value);
    /// Adds the keys to the reports waiting for the main queue, and has the queue deliver them
    /// unless it is to already.
    void post(CloudChangeReason reason, const std::vector<std::string>& keys);
    /// On the main queue: tells the handler every report waiting.
    void deliver();
    void report(const std::string& message) const;
    /// Reports `message` unless `fault` was told already.
    void tellOnce(const std::string& fault, const std::string& message);
    /// Tells once that the file `name`, `where` in the folder, holds nothing that can be read.
    void tellPassedOver(const std::string& name, const std::string& where);

    std::filesystem::path folder_;
    std::filesystem::path temporaryFolder_;
    std::string machineID_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<SystemLog> log_;
    // Held across a write and its cache update, so that the watch never takes a file for another
    // process's change while this one is half-way through writing it; and across posting what a
    // read found, so that whoever reads next finds it reported.
    mutable std::mutex mutex_;
    KeyRank keyRank_;
    ValueCheck valueCheck_;
    // The machines whose folders were found when the folder was last read whole, this one's too.
    std::set<std::string> machines_;
    std::map<std::string, KeyWrites> writes_;
    // The stamp of each key's latest write of its own this store made or found, also once its file
    // went: no later write has its stamp, so none reuses its file's name.
    std::map<std::string, SyncStamp> ownLatest_;
    // For each key, this machine's file that stands now ("" once another machine's write replaced
    // it), and those that stood before it and stay a while, with when each was replaced on the
    // uptime clock.
    struct OwnFiles {
        std::string standing;
        std::map<std::string, Uptime> replaced;
        /// Those of `replaced` a start found, which no clock of this run saw replaced.
        std::set<std::string> found;
    };
    std::map<std::string, OwnFiles> ownFiles_;
    bool dropQueued_ = false;
    // When this run last wrote a file of each key of its own, and the keys whose latest write of
    // its own waits for its turn: held and answered, its file not yet written.
    std::map<std::string, Uptime> lastOwnWrite_;
    std::set<std::string> unwritten_;
    bool unwrittenQueued_ = false;
    // For each key, the names of its files in each machine's folder, as last read or noticed.
    std::map<std::string, std::map<std::string, std::set<std::string>>> names_;
    // Whether the folder was read whole once: from then on, a write of this machine's id it never
    // made is another machine's.
    bool readOnce_ = false;
    // Whether a reading since the last was cut short for want of the process's means.
    bool shortOfMeans_ = false;
    std::atomic<bool> earlierVersionWrites_ = false;
    std::atomic<bool> idSharedElsewhere_ = false;
    std::mutex toldMutex_;
    std::set<std::string> told_;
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
