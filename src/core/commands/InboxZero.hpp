#pragma once

#include "core/commands/Command.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// The message list around a Command that removes its selection.
struct ListChange {
    int rowsBefore = 0;
    int selectedBefore = 0;
    int rowsAfter = 0;

    /// Exactly the selected rows left the list.
    bool selectionLeft() const;

    bool operator==(const ListChange&) const = default;
};

/// How many messages an inbox has left after a Command took some out ("Inbox Zero" when none).
namespace InboxZero {

/// The Command takes its messages out of the list under these settings.
bool appliesTo(Command command, bool replyLaterArchives, bool quickFileMoves);

/// "Inbox Zero", or "12 left".
std::string detail(int remaining);

/// The rows left in an inbox; nothing unless the mailbox is known to be an inbox and exactly the
/// selected rows left it, since a list that changed otherwise would give a wrong count.
std::optional<int> remaining(std::optional<bool> isInbox, const std::optional<ListChange>& change);

/// The selected sidebar row, or the row it sits under, carries one of Mail's inbox names.
bool isInbox(const std::optional<std::string>& selectedRow, const std::optional<std::string>& parentRow,
             const std::vector<std::string>& inboxNames);

} // namespace InboxZero

} // namespace kestrova
