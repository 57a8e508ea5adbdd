#pragma once

#include "core/commands/CommandContext.hpp"
#include "core/mail/FocusSnapshot.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

/// Where focus is in Mail, decided from a focus snapshot.
namespace CommandContextRules {

/// Roles inside the message list that count as the list when the list is their nearest container.
inline constexpr std::array<std::string_view, 5> messageListDescendantRoles{"AXRow", "AXCell", "AXStaticText",
                                                                            "AXImage", "AXGroup"};
inline constexpr std::array<std::string_view, 3> containerRoles{"AXTable", "AXOutline", "AXWebArea"};
inline constexpr std::array<std::string_view, 3> textEntryRoles{"AXTextField", "AXTextArea", "AXComboBox"};
inline constexpr std::array<std::string_view, 2> textEntrySubroles{"AXSearchField", "AXSecureTextField"};

/// The Command context of the focus, or nothing when keys should reach Mail untouched. Never
/// `composeWindow`.
std::optional<CommandContext> classify(const std::optional<FocusSnapshot>& snapshot);

} // namespace CommandContextRules

/// The entry points the Accessibility readers use.
namespace CommandContextClassifier {

inline std::optional<CommandContext> classify(const std::optional<FocusSnapshot>& snapshot) {
    return CommandContextRules::classify(snapshot);
}

/// The element is Mail's message list (the subrole is not consulted).
bool isMessageList(std::optional<std::string_view> role, std::optional<std::string_view> subrole,
                   std::optional<std::string_view> identifier);

/// Mail reports its search field as focused, the search field denies having focus and the
/// message list claims it: the list is what really holds focus.
bool listHoldsFocusBehindSearchField(std::optional<std::string_view> focusedSubrole,
                                     std::optional<bool> focusedClaimsFocus,
                                     std::optional<bool> listClaimsFocus);

} // namespace CommandContextClassifier

} // namespace kestrova
