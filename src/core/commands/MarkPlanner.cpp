/*
 * Chooses between pressing, pressing twice and not pressing from what the menu shows and, when
 * that is not enough, from the unread states of the selected rows. The facts that differ between
 * Commands come from their spec.
 */
#include "core/commands/MarkPlanner.hpp"

#include "core/commands/CommandSpec.hpp"

namespace kestrova::MarkPlanner {

const std::set<std::string, std::less<>>& rowIdentifiers() {
    static const std::set<std::string, std::less<>> identifiers{std::string(unreadIndicatorIdentifier),
                                                                std::string(statusStackIdentifier)};
    return identifiers;
}

std::optional<bool> rowIsUnread(const std::set<std::string, std::less<>>& foundIdentifiers) {
    // The indicator is tested first, so a row holding both identifiers counts as unread.
    if (foundIdentifiers.contains(unreadIndicatorIdentifier)) {
        return true;
    }
    if (foundIdentifiers.contains(statusStackIdentifier)) {
        return false;
    }
    return std::nullopt;
}

std::optional<bool> mixingRowIsUnread(Command command) {
    return spec(command).mixingRowIsUnread;
}

std::optional<std::string> secondPressNotReadyToast(Command command) {
    return spec(command).secondPressNotReadyToast;
}

MarkPlan plan(Command command, bool expectedPresent, bool counterpartEnabled,
              const SelectedRowsUnread& selectedRowsUnread) {
    if (expectedPresent) {
        return MarkPlan::pressExpected();
    }
    const std::optional<bool> mixing = mixingRowIsUnread(command);
    // An absent mixing state has to stop here: in the search below it would equal an unknown row
    // and pass as proof of a mixed selection.
    if (!counterpartEnabled || !mixing) {
        return MarkPlan::fail(FailureReason::menuItemMissing);
    }
    const std::optional<std::vector<std::optional<bool>>> rows = selectedRowsUnread();
    if (!rows) {
        return MarkPlan::fail(FailureReason::selectionUnreadable);
    }
    // A row already in the state the Command undoes proves the selection mixed; unknown rows
    // cannot prove it either way.
    if (std::ranges::find(*rows, mixing) != rows->end()) {
        return MarkPlan::pressCounterpartThenExpected();
    }
    const bool allKnown =
        std::ranges::all_of(*rows, [](const std::optional<bool>& row) { return row.has_value(); });
    // all_of also holds for an empty list, hence the separate check. For markRead, read and read
    // is already done, but read and unknown is unreadable.
    if (!rows->empty() && allKnown) {
        return MarkPlan::alreadyDone();
    }
    return MarkPlan::fail(FailureReason::selectionUnreadable);
}

} // namespace kestrova::MarkPlanner
