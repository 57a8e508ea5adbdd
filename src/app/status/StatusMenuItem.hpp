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
    std::string title{};
    /// The key that, with Command, chooses the line; empty for none.
    std::string key{};
    /// Nothing for a plain information line.
    std::optional<StatusMenuAction> action{};
    bool enabled = false;
    bool checked = false;

    static StatusMenuItem separator() { return {.isSeparator = true}; }
    static StatusMenuItem line(std::string title) { return {.title = std::move(title)}; }
    static StatusMenuItem choice(std::string title, StatusMenuAction action, bool enabled = true) {
        return {.title = std::move(title), .action = action, .enabled = enabled};
    }

    bool operator==(const StatusMenuItem&) const = default;
};

} // namespace kestrova
