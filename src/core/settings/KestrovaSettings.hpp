#pragma once

#include "core/commands/AfterArchive.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/filing/QuickFileSyncState.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/KeyOverrides.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// Every user setting of the application in one value. Whoever holds a copy holds a complete,
/// consistent set. Kept in the user defaults: one key per simple setting (see `Setting`) and one
/// each for the key overrides, the filing shortcuts and their deletion markers.
struct KestrovaSettings {
    /// The defaults keys of the structured fields, and every key the record uses.
    struct Key {
        static constexpr std::string_view keyOverrides = "KestrovaKeyOverrides";
        static constexpr std::string_view quickFiles = "KestrovaQuickFiles";
        static constexpr std::string_view quickFileDeletions = "KestrovaQuickFileDeletions";
        /// The simple settings' keys in table order, then the three above.
        static const std::vector<std::string>& all();
    };

    /// Answers the stored value of a defaults key, or nothing when the key has none.
    using PreferenceLookup = std::function<std::optional<PropertyList>(const std::string& key)>;

    bool isEnabled = true;
    /// The mailbox Go to Archive opens, as its titles from the top of Mail's sidebar.
    std::optional<std::vector<std::string>> archiveMailbox;
    bool commandLogEnabled = true;
    BaseKeymap keymap = BaseKeymap::gmail;
    /// One entry per base keymap the user changed; never an empty entry.
    std::map<BaseKeymap, KeyOverrides> keyOverrides;
    AfterArchive afterArchive = AfterArchive::older;
    bool inboxZeroMode = false;
    bool showsPrefixHUD = true;
    ReplyKey replyKey = ReplyKey::reply;
    SendKey sendKey = SendKey::send;
    FlagColor replyLaterFlag = FlagColor::orange;
    bool replyLaterArchives = false;
    bool showsMenuBarIcon = true;
    /// In filing-shortcut order.
    std::vector<QuickFile> quickFiles;
    /// A deleted filing shortcut's id to when and by which Mac it was deleted.
    std::map<std::string, SyncStamp> quickFileDeletions;

    /// The default record.
    KestrovaSettings() = default;
    /// Drops empty override entries and sorts the filing shortcuts.
    KestrovaSettings(bool isEnabled, std::optional<std::vector<std::string>> archiveMailbox,
                     BaseKeymap keymap, std::map<BaseKeymap, KeyOverrides> keyOverrides,
                     bool commandLogEnabled, AfterArchive afterArchive, bool inboxZeroMode,
                     bool showsPrefixHUD, ReplyKey replyKey, SendKey sendKey, FlagColor replyLaterFlag,
                     bool replyLaterArchives, bool showsMenuBarIcon, std::vector<QuickFile> quickFiles,
                     std::map<std::string, SyncStamp> quickFileDeletions);

    static const KestrovaSettings& defaults();

    /// Reads the record; every value that is missing or unusable leaves that field's default, and
    /// an unusable entry inside a structured value is dropped on its own. A filing shortcut stored
    /// with its own deletion marker is settled by their stamps, so no id is in both fields.
    static KestrovaSettings fromPreferences(const PreferenceLookup& lookup);
    /// Every key of `Key::all` with its stored form.
    PropertyList::Dictionary preferenceValues() const;

    /// The keymap in force under these settings.
    EffectiveKeymap effectiveKeymap() const;
    /// Whether `other` gives the same keymap in force: the fields it is built from are equal.
    bool sameKeys(const KestrovaSettings& other) const;

    QuickFileSyncState quickFileState() const;
    /// Takes the state's shortcuts and deletion markers as they are.
    void setQuickFileState(const QuickFileSyncState& state);
    /// Adds or replaces the shortcut with its id, and clears that id's deletion marker.
    void putQuickFile(const QuickFile& quickFile);
    /// Removes the shortcut with this id and records its deletion marker; nothing for an unknown id.
    void deleteQuickFile(const std::string& id, const SyncStamp& stamp);
    /// Empty overrides remove the keymap's entry.
    void setKeyOverrides(const KeyOverrides& overrides, BaseKeymap forKeymap);

    /// Key overrides in their stored form, as the iCloud store hands them over; nothing when the
    /// value cannot be read as overrides.
    static std::optional<KeyOverrides> overridesFromPropertyList(const PropertyList& value);

    bool operator==(const KestrovaSettings&) const = default;
};

} // namespace kestrova
