/*
 * Gives simple settings and the key overrides of a keymap one interface for syncing: a cloud key,
 * a title, and ways to read, write and compare the value. Operations that differ between the two
 * look at which alternative `target` holds; simple settings go to the functions for `Setting`, key
 * overrides are handled here. `matches` and `canRead` try `apply` on a copy, so what counts as
 * readable is decided in one place. For an upload, `keepingUnknown` merges in cloud entries whose
 * names this version does not know.
 */
#include "core/sync/SyncedSetting.hpp"

#include "core/commands/Command.hpp"
#include "core/keys/ChordAction.hpp"

namespace kestrova {
namespace {

constexpr std::string_view overridesKeyPrefix = "keyOverrides.";

// A keymap without an entry reads as `KeyOverrides::none()`, so `value` and `same` need no case
// for a missing one.
KeyOverrides overridesOf(const KestrovaSettings& settings, BaseKeymap keymap) {
    const auto found = settings.keyOverrides.find(keymap);
    return found == settings.keyOverrides.end() ? KeyOverrides::none() : found->second;
}

template <typename Enum> bool isKnownName(const std::string& name) {
    return fromRawValue<Enum>(name).has_value();
}

/// Puts the entries of `current`'s section that this version cannot name back into `value`'s.
template <typename Enum>
void keepUnknownEntries(const PropertyList::Dictionary& current, PropertyList::Dictionary& value,
                        const std::string& section) {
    const auto currentSection = current.find(section);
    const PropertyList::Dictionary* currentEntries =
        currentSection == current.end() ? nullptr : currentSection->second.dictionary();
    if (!currentEntries) {
        return;
    }
    const PropertyList* uploaded = value.contains(section) ? &value.at(section) : nullptr;
    const PropertyList::Dictionary* uploadedEntries = uploaded ? uploaded->dictionary() : nullptr;
    // This must be a copy: `uploadedEntries` points into `value`, whose section is replaced at the
    // end.
    PropertyList::Dictionary merged = uploadedEntries ? *uploadedEntries : PropertyList::Dictionary{};
    for (const auto& [name, entry] : *currentEntries) {
        // A known name missing from the upload stays out, or an override removed here would come
        // back. With A (known) and X (unknown) in the cloud and B in the upload, the result holds
        // B and X.
        if (!isKnownName<Enum>(name)) {
            // `try_emplace` lets an entry already in the upload win.
            merged.try_emplace(name, entry);
        }
    }
    value.insert_or_assign(section, std::move(merged));
}

} // namespace

const std::vector<SyncedSetting>& SyncedSetting::allCases() {
    // Built once, on first use. Settings without a cloud key are left out, and the keymaps follow
    // the settings.
    static const std::vector<SyncedSetting> cases = [] {
        std::vector<SyncedSetting> result;
        for (const Setting setting : kestrova::allCases<Setting>()) {
            if (kestrova::cloudKey(setting)) {
                result.push_back(SyncedSetting::setting(setting));
            }
        }
        for (const BaseKeymap keymap : kestrova::allCases<BaseKeymap>()) {
            result.push_back(SyncedSetting::keyOverrides(keymap));
        }
        return result;
    }();
    return cases;
}

std::optional<SyncedSetting> SyncedSetting::fromCloudKey(std::string_view key) {
    // Comparing with what `cloudKey` makes keeps both directions in step, so the key format is
    // written down only once.
    for (const SyncedSetting& synced : allCases()) {
        if (synced.cloudKey() == key) {
            return synced;
        }
    }
    return std::nullopt;
}

std::string SyncedSetting::cloudKey() const {
    if (const auto* setting = std::get_if<Setting>(&target)) {
        return std::string(kestrova::cloudKey(*setting).value_or(""));
    }
    return std::string(overridesKeyPrefix) + std::string(rawValue(std::get<BaseKeymap>(target)));
}

std::string SyncedSetting::title() const {
    if (const auto* setting = std::get_if<Setting>(&target)) {
        return std::string(kestrova::title(*setting));
    }
    return std::string(name(std::get<BaseKeymap>(target))) + " keys";
}

PropertyList SyncedSetting::value(const KestrovaSettings& settings) const {
    if (const auto* setting = std::get_if<Setting>(&target)) {
        return storedValue(*setting, settings);
    }
    return overridesOf(settings, std::get<BaseKeymap>(target)).propertyList();
}

bool SyncedSetting::apply(const PropertyList& value, KestrovaSettings& settings) const {
    if (const auto* setting = std::get_if<Setting>(&target)) {
        return read(*setting, value, settings);
    }
    // The overrides are read completely before anything is written, so an unreadable value leaves
    // `settings` as they were.
    const std::optional<KeyOverrides> overrides = KestrovaSettings::overridesFromPropertyList(value);
    if (!overrides) {
        return false;
    }
    settings.setKeyOverrides(*overrides, std::get<BaseKeymap>(target));
    return true;
}

bool SyncedSetting::same(const KestrovaSettings& left, const KestrovaSettings& right) const {
    if (const auto* setting = std::get_if<Setting>(&target)) {
        return kestrova::same(*setting, left, right);
    }
    const BaseKeymap keymap = std::get<BaseKeymap>(target);
    return overridesOf(left, keymap) == overridesOf(right, keymap);
}

// Compares the settings after reading, not the property lists, so only differences that survive
// reading count. An unreadable value never matches.
bool SyncedSetting::matches(const PropertyList& value, const KestrovaSettings& settings) const {
    KestrovaSettings copy = settings;
    return apply(value, copy) && same(copy, settings);
}

bool SyncedSetting::canRead(const PropertyList& value) const {
    // The defaults are only a place to write to; the copy is dropped and just the success of
    // `apply` is answered.
    KestrovaSettings copy = KestrovaSettings::defaults();
    return apply(value, copy);
}

PropertyList SyncedSetting::keepingUnknown(const std::optional<PropertyList>& current,
                                           PropertyList value) const {
    const PropertyList::Dictionary* currentEntries = current ? current->dictionary() : nullptr;
    const PropertyList::Dictionary* uploaded = value.dictionary();
    // Simple settings have no named entries to merge, and without a dictionary on both sides there
    // is nothing to merge from or into, so the value goes back unchanged.
    if (std::holds_alternative<Setting>(target) || !currentEntries || !uploaded) {
        return value;
    }
    PropertyList::Dictionary result = *uploaded;
    // Each section is judged by its own names: `Command` for "bindings", `ChordAction` for
    // "chords".
    keepUnknownEntries<Command>(*currentEntries, result, "bindings");
    keepUnknownEntries<ChordAction>(*currentEntries, result, "chords");
    return result;
}

} // namespace kestrova
