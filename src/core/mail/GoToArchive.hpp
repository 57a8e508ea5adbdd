#pragma once

// Opens the Archive mailbox of the account the selected messages belong to, one sidebar move at
// a time; without such a mailbox, the archive mailbox chosen in the settings.

#include "core/mail/MailStrings.hpp"
#include "core/mail/MailboxSidebarRow.hpp"
#include "core/mail/MailboxSidebarStep.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::GoToArchive {

/// The accessibility identifier of a message-list row's label that names its mailbox and account.
inline constexpr std::string_view accountLabelIdentifier = "mailbox";
/// At most this many selected rows are read for labels.
inline constexpr std::size_t selectionLabelCap = 50;
/// Separators between mailbox and account in a label, tried in this order.
inline constexpr std::array<std::string_view, 3> labelSeparators{" \u2013 ", " \u2014 ", " - "};
inline constexpr std::string_view noTargetToast = "Choose an Archive mailbox in Kestrova Settings";

/// Mail's titles the step compares with, as Mail gives them.
struct Names {
    /// The Archive mailbox.
    std::string archive;
    /// The sidebar sections that are not accounts: Favorites, Smart Mailboxes.
    std::vector<std::string> sections;
    std::optional<std::string> allInboxes;

    /// Nothing when the Archive, Favorites or Smart Mailboxes title is missing or normalises to
    /// nothing.
    static std::optional<Names> from(const MailStrings& strings);

    bool operator==(const Names&) const = default;
};

/// The next move toward the Archive mailbox. `selectionLabels`: the mailbox label of each
/// selected message row read, nothing for a row without one; `chosen`: the settings' archive
/// mailbox path; `skipExpanding`: rows already expanded in this walk.
MailboxSidebarStep step(const std::vector<MailboxSidebarRow>& rows,
                        const std::vector<std::optional<std::string>>& selectionLabels, const Names& names,
                        const std::optional<std::vector<std::string>>& chosen,
                        const std::set<std::size_t>& skipExpanding);

} // namespace kestrova::GoToArchive
