#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/support/PropertyList.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

/// The simple settings of `KestrovaSettings`, each stored under one defaults key. The first three
/// belong to this Mac; the others are synchronised between the user's Macs under their iCloud keys.
enum class Setting {
    enabled,
    commandLog,
    menuBarIcon,
    keymap,
    afterArchive,
    inboxZeroMode,
    prefixHUD,
    archiveMailbox,
    replyKey,
    sendKey,
    replyLaterFlag,
    replyLaterArchives,
};

template <> struct RawValues<Setting> {
    static constexpr std::array table{
        RawValue{Setting::enabled, "enabled"},
        RawValue{Setting::commandLog, "commandLog"},
        RawValue{Setting::menuBarIcon, "menuBarIcon"},
        RawValue{Setting::keymap, "keymap"},
        RawValue{Setting::afterArchive, "afterArchive"},
        RawValue{Setting::inboxZeroMode, "inboxZeroMode"},
        RawValue{Setting::prefixHUD, "prefixHUD"},
        RawValue{Setting::archiveMailbox, "archiveMailbox"},
        RawValue{Setting::replyKey, "replyKey"},
        RawValue{Setting::sendKey, "sendKey"},
        RawValue{Setting::replyLaterFlag, "replyLaterFlag"},
        RawValue{Setting::replyLaterArchives, "replyLaterArchives"},
    };
};

/// The user-defaults key.
std::string_view preferenceKey(Setting setting);
/// The iCloud key; nothing for a setting that stays on this Mac.
std::optional<std::string_view> cloudKey(Setting setting);
/// The setting's name as the user sees it.
std::string_view title(Setting setting);

/// The setting's value in `settings`, in its stored form.
PropertyList storedValue(Setting setting, const KestrovaSettings& settings);
/// Applies a stored value to `settings`; false, leaving `settings` unchanged, when it is unusable.
bool read(Setting setting, const PropertyList& value, KestrovaSettings& settings);
/// Whether the two records agree on this setting.
bool same(Setting setting, const KestrovaSettings& left, const KestrovaSettings& right);

} // namespace kestrova
