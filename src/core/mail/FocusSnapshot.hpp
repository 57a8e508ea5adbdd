#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// What the Accessibility readers saw of Mail's focused element and its window.
struct FocusSnapshot {
    std::optional<std::string> role{};
    std::optional<std::string> subrole{};
    std::optional<std::string> identifier{};
    /// The element takes text. When true the reader fills no field after this one.
    bool isEditable = false;
    /// Roles of the ancestors, nearest first, up to but not including the window; at most 40.
    /// An ancestor without a role gives an empty string.
    std::vector<std::string> ancestorRoles{};
    /// Identifiers of the same ancestors, same order and count.
    std::vector<std::optional<std::string>> ancestorIdentifiers{};
    /// The walk up from the focused element ended at its window.
    bool ancestorWalkReachedWindow = false;
    std::optional<std::string> windowRole{};
    std::optional<std::string> windowSubrole{};
    /// The window was searched and holds Mail's message list.
    bool windowHasMessageList = false;
    /// The window was searched and does not hold it. Both flags false: the search was
    /// inconclusive or not made.
    bool windowLacksMessageList = false;
    /// One of the window's direct children is the compose Subject field.
    bool windowHasSubjectField = false;
    /// A menu, dialog, sheet or popover is open; the reader then stops filling window facts.
    bool modalUIOpen = false;
    /// Mail reported its search field as focused while the message list holds focus; the
    /// snapshot describes the message list instead.
    bool readPastStaleSearchField = false;

    bool operator==(const FocusSnapshot&) const = default;
};

} // namespace kestrova
