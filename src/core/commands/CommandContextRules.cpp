/*
 * Decides which Command context a focus snapshot stands for, or gives nothing so that keys go to
 * Mail. `classify` first rejects unsuitable snapshots and text entry, then splits on whether the
 * window has a message list: without one only a message window is possible, with one the reading
 * pane is tried before the list. The helpers search the ancestor lists, whose index 0 is the
 * parent and whose indices grow outwards, and compare positions in them.
 */
#include "core/commands/CommandContextRules.hpp"

#include "core/mail/MailLayout.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace kestrova {
namespace {

constexpr std::string_view axWindowRole = "AXWindow";
constexpr std::string_view standardWindowSubrole = "AXStandardWindow";
constexpr std::string_view tableRole = "AXTable";
constexpr std::string_view webAreaRole = "AXWebArea";
constexpr std::string_view searchFieldSubrole = "AXSearchField";
constexpr std::string_view messageListIdentifier = "Mail.messageList";
constexpr std::string_view messageViewIdentifier = "message_view";

// The array size is deduced, so one helper serves the role lists of two, three and five entries.
template <std::size_t count>
bool isAmong(const std::array<std::string_view, count>& members, std::string_view value) {
    return std::ranges::find(members, value) != members.end();
}

/// The index of the nearest ancestor (counting from the parent, 0) whose entry in `entries`
/// satisfies `test`, or nothing.
template <typename Entries, typename Test>
std::optional<std::ptrdiff_t> nearestAncestor(const Entries& entries, Test test) {
    // The search starts at the parent, so the first match is the nearest one.
    const auto found = std::ranges::find_if(entries, test);
    if (found == entries.end()) {
        return std::nullopt;
    }
    return std::distance(entries.begin(), found);
}

std::optional<std::ptrdiff_t> nearestAncestorWithIdentifier(const FocusSnapshot& snapshot,
                                                            std::string_view identifier) {
    // An ancestor without an identifier holds an empty optional, which equals no string and so
    // never matches.
    return nearestAncestor(snapshot.ancestorIdentifiers,
                           [&](const std::optional<std::string>& entry) { return entry == identifier; });
}

std::optional<std::ptrdiff_t> nearestAncestorWithRole(const FocusSnapshot& snapshot, std::string_view role) {
    return nearestAncestor(snapshot.ancestorRoles, [&](const std::string& entry) { return entry == role; });
}

// Roles and identifiers are matched by index. With unequal lengths the same index could mean
// different elements, so callers give no context then.
bool ancestorListsAgree(const FocusSnapshot& snapshot) {
    return snapshot.ancestorRoles.size() == snapshot.ancestorIdentifiers.size();
}

/// A standalone message window: focus in (or on) a message's web area that lies inside the
/// message view, inside the message content container, in a standard window without a message
/// list and without a Subject field.
std::optional<CommandContext> messageWindowContext(const FocusSnapshot& snapshot) {
    // `windowLacksMessageList` must hold in addition to `windowHasMessageList` being false in
    // `classify`: a snapshot with neither flag set gives no context.
    if (!snapshot.windowLacksMessageList || snapshot.windowHasSubjectField ||
        snapshot.windowSubrole != standardWindowSubrole || !ancestorListsAgree(snapshot) ||
        snapshot.ancestorRoles.empty()) {
        return std::nullopt;
    }
    // When the focused element is itself the web area it gets index -1, one step below its parent
    // at 0, so the order test below works for it too.
    const auto webArea = snapshot.role == webAreaRole ? std::optional<std::ptrdiff_t>(-1)
                                                      : nearestAncestorWithRole(snapshot, webAreaRole);
    const auto view = nearestAncestorWithIdentifier(snapshot, messageViewIdentifier);
    const auto content = nearestAncestorWithIdentifier(snapshot, MailLayout::readingPaneContainerIdentifier);
    // A smaller index is further in, so this demands web area inside view inside container. Focus
    // on the web area with the view at 2 and the container at 5 passes as -1 < 2 < 5; a view at 5
    // and a container at 2 fails.
    if (webArea && view && content && *webArea < *view && *view < *content) {
        return CommandContext::messageWindow;
    }
    return std::nullopt;
}

/// A row, cell, text, image or group counts as the message list only when the first table,
/// outline or web area above it is the message list itself.
std::optional<CommandContext> messageListDescendantContext(const FocusSnapshot& snapshot) {
    if (!ancestorListsAgree(snapshot)) {
        return std::nullopt;
    }
    // Only the nearest container counts. A cell under a row (0) and the message list table (1)
    // gives index 1 and the list; a cell whose nearest container is an outline gives nothing, even
    // if the list is further out.
    const auto container = nearestAncestor(snapshot.ancestorRoles, [](const std::string& role) {
        return isAmong(CommandContextRules::containerRoles, role);
    });
    if (!container) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(*container);
    if (CommandContextClassifier::isMessageList(snapshot.ancestorRoles[index], std::nullopt,
                                                snapshot.ancestorIdentifiers[index])) {
        return CommandContext::messageList;
    }
    return std::nullopt;
}

} // namespace

std::optional<CommandContext> CommandContextRules::classify(const std::optional<FocusSnapshot>& snapshot) {
    // Role is checked last here so that it can be dereferenced below; a snapshot failing one of
    // these tests leaves the key to Mail.
    if (!snapshot || snapshot->modalUIOpen || snapshot->isEditable || !snapshot->ancestorWalkReachedWindow ||
        snapshot->windowRole != axWindowRole || !snapshot->role) {
        return std::nullopt;
    }
    const std::string& role = *snapshot->role;
    // Either the role or the subrole is enough to mark text entry, and this comes before every
    // context so that typing is not taken for Commands.
    if (isAmong(textEntryRoles, role) ||
        (snapshot->subrole && isAmong(textEntrySubroles, *snapshot->subrole))) {
        return std::nullopt;
    }
    if (!snapshot->windowHasMessageList) {
        return messageWindowContext(*snapshot);
    }
    // Comes before the list tests, so an element with a web area above it is the reading pane
    // whatever tables lie between or beyond.
    if (role == webAreaRole || nearestAncestorWithRole(*snapshot, webAreaRole)) {
        return CommandContext::readingPane;
    }
    if (CommandContextClassifier::isMessageList(role, snapshot->subrole, snapshot->identifier)) {
        return CommandContext::messageList;
    }
    if (isAmong(messageListDescendantRoles, role)) {
        return messageListDescendantContext(*snapshot);
    }
    return std::nullopt;
}

bool CommandContextClassifier::isMessageList(std::optional<std::string_view> role,
                                             std::optional<std::string_view>,
                                             std::optional<std::string_view> identifier) {
    // Both must match, and an absent role or identifier equals neither constant, so the result is
    // then false.
    return role == tableRole && identifier == messageListIdentifier;
}

bool CommandContextClassifier::listHoldsFocusBehindSearchField(std::optional<std::string_view> focusedSubrole,
                                                               std::optional<bool> focusedClaimsFocus,
                                                               std::optional<bool> listClaimsFocus) {
    // The claims are compared with explicit values: an unknown claim equals neither false nor
    // true, so each of the two must have been read for this to hold.
    return focusedSubrole == searchFieldSubrole && focusedClaimsFocus == false && listClaimsFocus == true;
}

} // namespace kestrova
