#pragma once

// User defaults kept as one XML property-list file per domain, `<folder>/<domain>.plist`, which
// other processes may write too. Every write takes the domain's lock file (waiting for it half a
// second at most, then failing), re-reads the file, applies its whole change and replaces the file
// atomically and durably, so concurrent writers do not undo each other's keys and a crash leaves
// the old file or the new one. A file that cannot be read, or that goes while values are held,
// changes no value: the values read last stay, told once to the system log. A file that goes is
// written back with them as soon as it is found gone; one that cannot be read at the next write,
// or at the latest when these defaults go (as the program ends), and it is kept aside then as
// `<domain>.plist.bad` (the latest few are kept) in the same step that puts the new file in its
// place, so that a failed write or a crash never leaves the domain without a file. A copy of the
// file as last written stays beside it as `<domain>.plist.last`, a file of its own that no damage
// in place reaches, and a start that finds the file missing or unreadable takes that one back, so
// that a file removed or damaged just before a kill loses nothing. Only in place of the file it was
// made beside: a file another writer put there since, or its removal, is newer than the copy. The
// start reads under the lock, so that a writer rewriting the file in place is never read half-way. A
// background thread notices when another process replaces or rewrites the file, or the folder is removed or
// re-created, and reports the keys whose values changed.

#include "core/support/PropertyList.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/defaults/UserDefaultsObservers.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/FileLock.hpp"
#include "platform/files/FolderWatch.hpp"
#include "platform/log/SystemLog.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class FileUserDefaults final : public UserDefaults {
public:
    /// How many damaged files are kept aside: `<domain>.plist.bad`, then `.bad.1`, `.bad.2`.
    static constexpr int keptDamagedFiles = 3;

    /// The domain in `standardFolder()`; without one, nothing is read and every write fails.
    FileUserDefaults(const std::string& domain, std::shared_ptr<SystemLog> log);
    /// The domain in `folder`, which is created (mode 0700) when missing. A domain that is not a
    /// plain file name (empty, holding '/', "." or "..") reads nothing and refuses every write.
    FileUserDefaults(std::filesystem::path folder, const std::string& domain, std::shared_ptr<SystemLog> log);
    FileUserDefaults(const FileUserDefaults&) = delete;
    FileUserDefaults& operator=(const FileUserDefaults&) = delete;
    /// Writes back the values held when the file has gone or cannot be read.
    ~FileUserDefaults() override;

    /// "Kestrova" in `$XDG_CONFIG_HOME` when that is an absolute path, else in `$HOME/.config`;
    /// nothing when neither is known.
    static std::optional<std::filesystem::path> standardFolder();

    const std::filesystem::path& path() const { return path_; }

    std::optional<PropertyList> value(const std::string& key) const override;
    bool setValues(const PropertyList::Dictionary& values,
                   const std::vector<std::string>& removedKeys) override;
    /// Runs `editor` over the file as it is under the domain's lock, so that no other writer's
    /// change falls between the reading and the writing.
    bool edit(const Editor& editor) override;
    void synchronize() override;
    std::optional<double> writtenBeforeOpening() const override { return writtenBeforeOpening_; }
    [[nodiscard]] Observation observe(std::vector<std::string> keys, std::shared_ptr<WorkQueue> queue,
                                      KeyObserver observer) override;

private:
    /// The file's entries; nothing when it is missing, or with the reason when it cannot be read.
    struct FileContents {
        std::optional<PropertyList::Dictionary> entries;
        std::string problem;
        bool missing = false;
    };

    /// The domain's lock, waited for a bounded time; nothing (reported) when it cannot be taken.
    std::optional<FileLock> lockDomain() const;
    /// Where a copy of the file as last written is kept: `<domain>.plist.last`.
    std::filesystem::path lastWrittenPath() const;
    /// A link to the file the copy was made beside: `.<domain>.plist.last-beside`.
    std::filesystem::path keptBesidePath() const;
    /// Puts the copy of the file last written back in place of the file it was made beside, when
    /// that is missing or cannot be read. Needs the domain's lock, and nothing changed in the
    /// folder since the start.
    void restoreLastWritten() const;
    /// Keeps a copy of `xml`, just put in place, as the file last written, and links the file it
    /// was made beside under `freedName`, a temporary name no file holds any more, on the way.
    /// Needs the domain's lock.
    void keepLastWritten(const std::string& xml, const std::string& freedName) const;
    FileContents readFile() const;
    static FileContents readSettings(const std::filesystem::path& path);
    /// Applies the change `editor` works out from the file as it is under the domain's lock and
    /// takes what the file holds then; the keys whose values changed, or nothing when it could not
    /// be stored. Needs `mutex_`.
    std::optional<std::vector<std::string>> store(const Editor& editor);
    /// How many times a write reads the file anew when writers that take no lock keep putting one
    /// where it was missing.
    static constexpr int maxAttempts = 3;
    enum class Written {
        done,
        /// Nothing written: the file was missing, and another writer put one there meanwhile.
        overtaken,
        /// Nothing written, reported.
        failed,
    };

    /// Replaces the file, as `found` was, with `xml`, keeping an unreadable one aside in the same
    /// step (told unless `damageTold`); unless done, the file stays as it was.
    Written writeFile(const std::string& xml, const FileContents& found, bool damageTold = false) const;
    /// Renames `temporary` to the file, never over a file that came where it was `missing`; the
    /// error (EEXIST when one came), or 0.
    int moveIntoPlace(const std::string& temporary, bool missing) const;
    /// Makes room among the kept damaged files and keeps the file as the latest; the error, or 0.
    /// A file that can be linked stays in place too, for the new file to replace it in one step.
    int keepAside() const;
    std::string temporaryPrefix() const;
    void report(const std::string& message) const;
    /// Takes `entries` as the current values and answers the keys that changed. Needs `mutex_`.
    std::vector<std::string> replaceValues(PropertyList::Dictionary entries);

    /// On the watch's thread, or when asked: takes the file's values and reports what changed.
    void absorbFile();

    std::filesystem::path folder_;
    std::string fileName_;
    std::filesystem::path path_;
    std::shared_ptr<SystemLog> log_;
    bool usable_;
    std::optional<double> writtenBeforeOpening_;
    mutable std::mutex mutex_;
    PropertyList::Dictionary values_;
    /// Whether the file as it is now was told to be unreadable or gone. Needs `mutex_`.
    bool damageTold_ = false;
    UserDefaultsObservers observers_;
    // Last, so that the watch's thread ends before anything it uses goes.
    std::unique_ptr<FolderWatch> watch_;
};

} // namespace kestrova::platform
