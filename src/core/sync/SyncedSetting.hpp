#pragma once

#include "core/keymap/BaseKeymap.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "core/settings/Setting.hpp"
#include "core/support/PropertyList.hpp"

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

/// One thing settings sync carries under its own iCloud key: a simple setting that travels, or
/// the key overrides of one base keymap.
struct SyncedSetting {
    std::variant<Setting, BaseKeymap> target;

    static SyncedSetting setting(Setting setting) { return {setting}; }
    static SyncedSetting keyOverrides(BaseKeymap keymap) { return {keymap}; }

    /// The twelve, in the order of every list the ledger answers.
    static const std::vector<SyncedSetting>& allCases();
    /// The synced setting with exactly this iCloud key; nothing for any other key.
    static std::optional<SyncedSetting> fromCloudKey(std::string_view key);

    std::string cloudKey() const;
    /// The name the user chooses by when this Mac and iCloud disagree.
    std::string title() const;

    /// The value as iCloud holds it.
    PropertyList value(const KestrovaSettings& settings) const;
    /// Writes the value into `settings`; false, leaving them unchanged, when it cannot be read.
    bool apply(const PropertyList& value, KestrovaSettings& settings) const;
    bool same(const KestrovaSettings& left, const KestrovaSettings& right) const;
    /// Whether applying the value to a copy of `settings` leaves this setting as it is.
    bool matches(const PropertyList& value, const KestrovaSettings& settings) const;
    /// Whether this version can read the value.
    bool canRead(const PropertyList& value) const;
    /// The value to upload, with the entries of the value iCloud holds now that this version does
    /// not know put back, so an older version never erases what a newer one added.
    PropertyList keepingUnknown(const std::optional<PropertyList>& current, PropertyList value) const;

    bool operator==(const SyncedSetting&) const = default;
    std::strong_ordering operator<=>(const SyncedSetting&) const = default;
};

} // namespace kestrova
