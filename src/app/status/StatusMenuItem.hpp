#pragma once

// One line of the status menu as the status item draws it.

#include <optional>
#include <string>

namespace kestrova {

/// What choosing a line of the status menu does.
enum class StatusMenuAction {
    grantAccess,
    toggleEnabled,
    showSettings,
    showUnavailableCommands,
    checkForUpdates,
    quit
};

struct StatusMenuItem {
    /// A separator has no title, key or action.
    bool isSeparator = false;
    std::string title;
    /// The key that, with Command, chooses the line; empty for none.
    std::string key;
    /// Nothing for a plain information line.
    std::optional<StatusMenuAction> action;
    bool enabled = false;
    bool checked = false;

    static StatusMenuItem separator() { return {true, {}, {}, std::nullopt, false, false}; }
    static StatusMenuItem line(std::string title) {
        return {false, std::move(title), {}, std::nullopt, false, false};
    }
    static StatusMenuItem choice(std::string title, StatusMenuAction action, bool enabled = true) {
        return {false, std::move(title), {}, action, enabled, false};
    }

    bool operator==(const StatusMenuItem&) const = default;
};

} // namespace kestrova
