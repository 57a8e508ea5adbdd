#pragma once

// Walking Mail's mailbox sidebar toward a mailbox, one step at a time, and completing the Go to
// list with mailboxes that only the sidebar shows. Titles compare in their menu-normalised form
// (trimmed, without a trailing ellipsis).

#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxSidebarRow.hpp"
#include "core/mail/MailboxSidebarStep.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::MailboxSidebar {

/// The next step toward the mailbox whose sidebar titles are `path`. Rows named like the path's
/// first title are tried shallowest first: the first that leads to the mailbox is selected;
/// otherwise the first row to expand that is not in `skipExpanding` (rows the caller has already
/// expanded once in this walk).
MailboxSidebarStep step(const std::vector<std::string>& path, const std::vector<MailboxSidebarRow>& rows,
                        const std::set<std::size_t>& skipExpanding);

/// Selects the first row titled `name` under Mail's title normalisation.
MailboxSidebarStep stepSelecting(std::string_view name, const std::vector<MailboxSidebarRow>& rows);

/// Each row's titles from the top row down, rebuilt from the outline levels; nothing when a level
/// is missing or negative, or lies more than one below the row before (the first row must be a
/// top row).
std::optional<std::vector<std::vector<std::string>>> paths(const std::vector<MailboxSidebarRow>& rows);

/// The menu's mailboxes, followed by the nested sidebar rows that none of them stands for.
std::vector<MailboxEntry> goToEntries(const std::vector<MailboxEntry>& menu,
                                      const std::vector<MailboxSidebarRow>& sidebar);

} // namespace kestrova::MailboxSidebar
