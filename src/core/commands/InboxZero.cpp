/*
 * Works out how many messages an inbox has left once a Command has taken its selection away, and
 * puts that number into words. A count passes only if the mailbox is known to be an inbox and the
 * row arithmetic fits the selection.
 */
#include "core/commands/InboxZero.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/MailTitle.hpp"

#include <cstdint>
#include <set>

namespace kestrova {

// With 40 rows and 3 selected, 37 rows afterwards pass and 38 do not. An empty selection never
// passes.
bool ListChange::selectionLeft() const {
    // In 64 bits, so that no count Mail reports can overflow the difference.
    return selectedBefore > 0 && std::int64_t{rowsAfter} == std::int64_t{rowsBefore} - selectedBefore;
}

namespace InboxZero {

bool appliesTo(Command command, bool replyLaterArchives, bool quickFileMoves) {
    return spec(command).takesSelectionOutOfList(EffectSettings{replyLaterArchives, quickFileMoves});
}

std::string detail(int remaining) {
    return remaining == 0 ? "Inbox Zero" : std::to_string(remaining) + " left";
}

std::optional<int> remaining(std::optional<bool> isInbox, const std::optional<ListChange>& change) {
    // An unknown mailbox (nullopt) is refused just like a known non-inbox.
    if (isInbox != true || !change || !change->selectionLeft()) {
        return std::nullopt;
    }
    return change->rowsAfter;
}

bool isInbox(const std::optional<std::string>& selectedRow, const std::optional<std::string>& parentRow,
             const std::vector<std::string>& inboxNames) {
    std::set<std::string> names;
    for (const auto& name : inboxNames) {
        // Names that normalise to nothing are dropped, or a row with a blank title would pass for
        // an inbox.
        if (auto normalized = MailTitle::normalize(name); !normalized.empty()) {
            names.insert(std::move(normalized));
        }
    }
    for (const auto* row : {&selectedRow, &parentRow}) {
        if (*row && names.count(MailTitle::normalize(**row)) > 0) {
            return true;
        }
    }
    return false;
}

} // namespace InboxZero

} // namespace kestrova
