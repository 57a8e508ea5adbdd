/*
 * Converts the settings record to and from stored preference values and keeps its collections
 * consistent while they change. Reading starts from the defaults, lays each usable plain setting
 * over them, then replaces key overrides, quick files and deletion markers as wholes; writing uses
 * the same keys. Each collection has a reader and a writer here whose formats must agree. Quick
 * files and their deletion markers change as a pair: both are copied into a `QuickFileSyncState`,
 * altered there and assigned back together.
 */
#include "core/settings/KestrovaSettings.hpp"

#include "core/filing/QuickFileRules.hpp"
#include "core/settings/Setting.hpp"

#include <set>
#include <utility>

namespace kestrova {
namespace {

// Records are compared map against map, so an empty entry would make two of them differ although
// both mean a keymap without changes.
void dropEmptyOverrides(std::map<BaseKeymap, KeyOverrides>& keyOverrides) {
    std::erase_if(keyOverrides, [](const auto& entry) { return entry.second.isEmpty(); });
}

std::map<BaseKeymap, KeyOverrides> readKeyOverrides(const std::optional<PropertyList>& stored) {
    std::map<BaseKeymap, KeyOverrides> result;
    // Null both when nothing is stored and when the stored value is not a dictionary; either way
    // the result is empty.
    const PropertyList::Dictionary* entries = stored ? stored->dictionary() : nullptr;
    if (!entries) {
        return result;
    }
    for (const auto& [name, value] : *entries) {
        const auto keymap = fromRawValue<BaseKeymap>(name);
        // An unknown keymap name or an unreadable value costs only its own entry; the others are
        // still read.
        auto overrides = keymap ? KeyOverrides::fromPropertyList(value) : std::nullopt;
        if (overrides && !overrides->isEmpty()) {
            result.emplace(*keymap, std::move(*overrides));
        }
    }
    return result;
}

std::map<std::string, SyncStamp> readDeletions(const std::optional<PropertyList>& stored) {
    std::map<std::string, SyncStamp> result;
    const PropertyList::Dictionary* entries = stored ? stored->dictionary() : nullptr;
    if (!entries) {
        return result;
    }
    // A marker with a time that is not finite is dropped: it could never expire, and a record
    // holding it would never equal its own read-back.
    for (const auto& [id, value] : *entries) {
        // The stamp is read from the dictionary that `storedDeletions` writes, so the keys "at"
        // and "by" cannot change on one side alone.
        if (auto stamp = SyncStamp::fromPropertyList(value)) {
            result.emplace(id, std::move(*stamp));
        }
    }
    return result;
}

/// The first shortcut with an id wins; the rest come back in filing-shortcut order.
std::vector<QuickFile> readQuickFiles(const std::optional<PropertyList>& stored) {
    const PropertyList::Array* elements = stored ? stored->array() : nullptr;
    if (!elements) {
        return {};
    }
    std::vector<QuickFile> result;
    std::set<std::string> seen;
    for (const PropertyList& element : *elements) {
        auto quickFile = QuickFile::fromPropertyList(element);
        // The id is claimed only once the shortcut has been read, so an unreadable element cannot
        // shut out a later good one. Ids a, b, a keep the first two elements.
        if (quickFile && seen.insert(quickFile->id).second) {
            result.push_back(std::move(*quickFile));
        }
    }
    // Sorting comes last because the stored order decides which duplicate stays.
    return QuickFileRules::sorted(std::move(result));
}

PropertyList storedKeyOverrides(const std::map<BaseKeymap, KeyOverrides>& keyOverrides) {
    PropertyList::Dictionary result;
    for (const auto& [keymap, overrides] : keyOverrides) {
        // The raw value is the name `readKeyOverrides` looks up, so renaming one orphans the
        // overrides already stored under it.
        result.emplace(std::string(rawValue(keymap)), overrides.propertyList());
    }
    return result;
}

PropertyList storedQuickFiles(const std::vector<QuickFile>& quickFiles) {
    PropertyList::Array result;
    for (const QuickFile& quickFile : quickFiles) {
        result.push_back(quickFile.propertyList());
    }
    return result;
}

PropertyList storedDeletions(const std::map<std::string, SyncStamp>& deletions) {
    PropertyList::Dictionary result;
    for (const auto& [id, stamp] : deletions) {
        result.emplace(id, PropertyList::Dictionary{{"at", stamp.at}, {"by", stamp.by}});
    }
    return result;
}

} // namespace

// Built once: the plain settings' keys first, then the three collections. These are the same keys
// that `preferenceValues` writes, so a new collection has to be added in both places.
const std::vector<std::string>& KestrovaSettings::Key::all() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> result;
        for (Setting setting : allCases<Setting>()) {
            result.emplace_back(preferenceKey(setting));
        }
        for (std::string_view key : {keyOverrides, quickFiles, quickFileDeletions}) {
            result.emplace_back(key);
        }
        return result;
    }();
    return keys;
}

KestrovaSettings::KestrovaSettings(bool isEnabled, std::optional<std::vector<std::string>> archiveMailbox,
                                   BaseKeymap keymap, std::map<BaseKeymap, KeyOverrides> keyOverrides,
                                   bool commandLogEnabled, AfterArchive afterArchive, bool inboxZeroMode,
                                   bool showsPrefixHUD, ReplyKey replyKey, SendKey sendKey,
                                   FlagColor replyLaterFlag, bool replyLaterArchives, bool showsMenuBarIcon,
                                   std::vector<QuickFile> quickFiles,
                                   std::map<std::string, SyncStamp> quickFileDeletions)
    : isEnabled(isEnabled), archiveMailbox(std::move(archiveMailbox)), commandLogEnabled(commandLogEnabled),
      keymap(keymap), keyOverrides(std::move(keyOverrides)), afterArchive(afterArchive),
      inboxZeroMode(inboxZeroMode), showsPrefixHUD(showsPrefixHUD), replyKey(replyKey), sendKey(sendKey),
      replyLaterFlag(replyLaterFlag), replyLaterArchives(replyLaterArchives),
      showsMenuBarIcon(showsMenuBarIcon), quickFiles(QuickFileRules::sorted(std::move(quickFiles))),
      quickFileDeletions(std::move(quickFileDeletions)) {
    // `this->` is needed: the parameter of the same name hides the member and has already been
    // moved from.
    dropEmptyOverrides(this->keyOverrides);
}

const KestrovaSettings& KestrovaSettings::defaults() {
    static const KestrovaSettings record;
    return record;
}

KestrovaSettings KestrovaSettings::fromPreferences(const PreferenceLookup& lookup) {
    // Works on a copy, since the shared defaults must stay as they are for later callers.
    KestrovaSettings settings = defaults();
    for (Setting setting : allCases<Setting>()) {
        if (auto value = lookup(std::string(preferenceKey(setting)))) {
            // An unusable value leaves the default in place.
            read(setting, *value, settings);
        }
    }
    // Assigned even when nothing is stored, in which case the map becomes empty.
    settings.keyOverrides = readKeyOverrides(lookup(std::string(Key::keyOverrides)));
    // Files and markers are both read before either is assigned, so that `settled` sees the stored
    // pair and the record never holds one half of it.
    settings.setQuickFileState(
        QuickFileSyncState::settled(readQuickFiles(lookup(std::string(Key::quickFiles))),
                                    readDeletions(lookup(std::string(Key::quickFileDeletions)))));
    return settings;
}

PropertyList::Dictionary KestrovaSettings::preferenceValues() const {
    // Empty collections are written too, as empty values, so that removing the last entry replaces
    // what was stored before.
    PropertyList::Dictionary values{
        {std::string(Key::keyOverrides), storedKeyOverrides(keyOverrides)},
        {std::string(Key::quickFiles), storedQuickFiles(quickFiles)},
        {std::string(Key::quickFileDeletions), storedDeletions(quickFileDeletions)},
    };
    for (Setting setting : allCases<Setting>()) {
        values.emplace(std::string(preferenceKey(setting)), storedValue(setting, *this));
    }
    return values;
}

EffectiveKeymap KestrovaSettings::effectiveKeymap() const {
    // Only the overrides of the keymap in use apply. Those of the other keymaps stay in the map
    // and take effect again when the user switches back.
    const auto found = keyOverrides.find(keymap);
    return EffectiveKeymap(keymap, found != keyOverrides.end() ? found->second : KeyOverrides::none(),
                           replyKey, sendKey, quickFiles);
}

// Covers each field that `effectiveKeymap` passes on, so a new input there belongs here too. The
// whole override map is compared, including keymaps not in use.
bool KestrovaSettings::sameKeys(const KestrovaSettings& other) const {
    return keymap == other.keymap && keyOverrides == other.keyOverrides && replyKey == other.replyKey &&
           sendKey == other.sendKey && quickFiles == other.quickFiles;
}

QuickFileSyncState KestrovaSettings::quickFileState() const {
    return QuickFileSyncState(quickFiles, quickFileDeletions);
}

// Both members are replaced together; assigning just one would pair quick files with markers from
// another state.
void KestrovaSettings::setQuickFileState(const QuickFileSyncState& state) {
    quickFiles = state.quickFiles();
    quickFileDeletions = state.deletions();
}

void KestrovaSettings::putQuickFile(const QuickFile& quickFile) {
    // The state is a copy, so the change reaches the record only through `setQuickFileState`
    // below.
    QuickFileSyncState state = quickFileState();
    state.put(quickFile);
    setQuickFileState(state);
}

void KestrovaSettings::deleteQuickFile(const std::string& id, const SyncStamp& stamp) {
    QuickFileSyncState state = quickFileState();
    // The stamp goes along with the id, since the resulting state carries deletion markers as well
    // as files.
    state.deleteItem(id, stamp);
    setQuickFileState(state);
}

void KestrovaSettings::setKeyOverrides(const KeyOverrides& overrides, BaseKeymap forKeymap) {
    // Empty overrides remove the entry, which keeps the map free of empty ones as the constructor
    // does. Erasing a keymap that has no entry does nothing.
    if (overrides.isEmpty()) {
        keyOverrides.erase(forKeymap);
    } else {
        // Replaces the keymap's former overrides as a whole without merging; a plain `emplace`
        // would keep the old ones.
        keyOverrides.insert_or_assign(forKeymap, overrides);
    }
}

std::optional<KeyOverrides> KestrovaSettings::overridesFromPropertyList(const PropertyList& value) {
    return KeyOverrides::fromPropertyList(value);
}

} // namespace kestrova
