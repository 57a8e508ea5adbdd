#pragma once

// Reply Later sets messages aside with one of Mail's flag colours and opens the colour's mailbox
// under Mail's Flagged mailbox in the sidebar.

#include "core/mail/FlagColor.hpp"
#include "core/mail/MailboxSidebarRow.hpp"
#include "core/mail/MailboxSidebarStep.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::ReplyLater {

inline constexpr FlagColor defaultColor = FlagColor::orange;

/// The next move toward the colour's mailbox. `flagged`: Mail's title of the Flagged mailbox;
/// `colorName`: the colour's flag menu title as Mail shows it now (the user may rename flags),
/// nothing when the item was not found; `skipExpanding`: rows already expanded in this walk.
/// Falls back to the Flagged row itself when the colour's mailbox cannot be found.
MailboxSidebarStep step(const std::vector<MailboxSidebarRow>& rows, std::string_view flagged,
                        const std::optional<std::string>& colorName,
                        const std::set<std::size_t>& skipExpanding);

/// How the settings name a colour: Mail's current title of its flag item, followed by the English
/// name in parentheses when the user renamed the flag ("Work (Orange)"); the English name alone
/// when Mail gave no title or one that is empty once trimmed.
std::string label(FlagColor color, const std::optional<std::string>& mailTitle);

} // namespace kestrova::ReplyLater
