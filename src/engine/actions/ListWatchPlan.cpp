/*
 * Compares the message list before and after a Command, corrects which neighbour is selected, and
 * gathers the counts for the toast. The caller takes the first reading before the Command acts and
 * passes it to `after`, which reads the list again if `removesSelection` says so. The repair
 * itself goes through ListNavigation, and its outcome does not affect the facts returned.
 */
#include "engine/actions/ListWatchPlan.hpp"

#include "engine/actions/ListNavigation.hpp"

#include <array>
#include <utility>

namespace kestrova {

bool ListWatchPlan::removesSelection() const {
    const CommandSpec& commandSpec = spec(command);
    return commandSpec.appliesAfterArchive(effectSettings) ||
           (inboxZeroMode && commandSpec.takesSelectionOutOfList(effectSettings));
}

namespace {

/// The sort orders a repair is worked out for, the unknown one last.
constexpr std::array<std::optional<DateSort>, 3> sortOrders{DateSort::newestFirst, DateSort::oldestFirst,
                                                            std::nullopt};

// An order not found in the table shares the last slot with the unknown one, so the index is valid
// for every input.
std::size_t orderIndex(const std::optional<DateSort>& sort) {
    for (std::size_t index = 0; index < sortOrders.size(); ++index) {
        if (sortOrders[index] == sort) {
            return index;
        }
    }
    return sortOrders.size() - 1;
}

} // namespace

ToastFacts ListWatchPlan::after(const std::optional<ListWatch::Before>& before, std::int32_t pid,
                                ListWatch& listWatch, const ListNavigation& navigation,
                                const std::function<bool()>& isCancelled) const {
    if (!before) {
        return {};
    }
    const CommandSpec& commandSpec = spec(command);
    const std::optional<ListState> afterState = removesSelection() ? listWatch.after(*before) : std::nullopt;
    const bool several = before->selectedCount >= 2;
    const bool counts = CommandFeedback::countsSelection(command);

    // Every repair is worked out before Mail is asked how its list is sorted, so that the question
    // is asked only when an answer could matter.
    std::array<std::optional<AfterArchiveFix>, 3> fixes{};
    bool anyFix = false;
    if (commandSpec.appliesAfterArchive(effectSettings) && before->selectedRows && afterState) {
        const ListState beforeState{before->rowCount, *before->selectedRows};
        for (std::size_t index = 0; index < sortOrders.size(); ++index) {
            fixes[index] = AfterArchiveRepair::fix(afterArchive, sortOrders[index], beforeState, *afterState);
            anyFix = anyFix || fixes[index].has_value();
        }
    }

    std::optional<ListWatch::Organization> organization;
    // One answer serves two needs: the unit for a counted selection of two or more, and the sort
    // order that picks among the prepared repairs.
    if ((several && counts) || anyFix) {
        organization = listWatch.listOrganization(pid);
    }
    if (organization) {
        const std::optional<AfterArchiveFix>& fix = fixes[orderIndex(organization->sort)];
        // Cancellation stops the change to Mail's selection, while the facts for the toast are
        // still gathered.
        if (fix && !isCancelled()) {
            if (const auto* select = std::get_if<AfterArchiveFix::Select>(&fix->value)) {
                navigation.select(select->row, before->list, pid);
            } else {
                navigation.step(std::get<AfterArchiveFix::Step>(fix->value).move, before->list, pid);
            }
        }
    }

    ToastFacts facts;
    // With 50 rows and 3 selected before, 47 rows after match and 47 is reported as remaining. At
    // 46 or 48 something else changed the list as well, so no remaining count is given.
    const bool exactlyTheSelectionLeft = afterState && before->selectedCount >= 1 &&
                                         afterState->rowCount == before->rowCount - before->selectedCount;
    if (inboxZeroMode && commandSpec.takesSelectionOutOfList(effectSettings) && exactlyTheSelectionLeft &&
        listWatch.showsInbox(pid)) {
        facts.inboxRemaining = afterState->rowCount;
    }
    if (organization && organization->unit) {
        facts.selection = SelectionCount{before->selectedCount, *organization->unit};
    }
    return facts;
}

} // namespace kestrova
