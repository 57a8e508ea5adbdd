#include "core/commands/AfterArchive.hpp"

#include "core/commands/CommandSpec.hpp"

#include <algorithm>
#include <cstdint>

namespace kestrova::AfterArchiveRepair {

namespace {
/// Older messages lie below in a list sorted newest first and above in one sorted oldest first.
/// Without a known sort the row below is the guess for either choice.
bool wantsRowBelow(AfterArchive choice, std::optional<DateSort> sort) {
    if (!sort) {
        return true;
    }
    return (choice == AfterArchive::newer) != (*sort == DateSort::newestFirst);
}

/// The selected rows ascending, each once.
std::vector<int> ascendingRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Row arithmetic is done in 64 bits so that no index Mail reports can overflow it.
using Row = std::int64_t;

bool exactlyTheseLeft(const ListState& before, const ListState& after, std::size_t removed) {
    return Row{after.rowCount} == Row{before.rowCount} - static_cast<Row>(removed);
}

bool isInList(Row row, const ListState& list) {
    return row >= 0 && row < list.rowCount;
}
} // namespace

bool appliesTo(Command command, bool replyLaterArchives, bool quickFileMoves) {
    return spec(command).appliesAfterArchive(EffectSettings{replyLaterArchives, quickFileMoves});
}

std::optional<AfterArchiveMove> move(AfterArchive choice, std::optional<DateSort> sort,
                                     const ListState& before, const ListState& after) {
    const std::vector<int> selected = ascendingRows(before.selectedRows);
    if (!sort || selected.empty()) {
        return std::nullopt;
    }
    const Row first = selected.front();
    const bool isOneBlock = selected.back() - first + 1 == static_cast<Row>(selected.size());
    if (!isOneBlock || !exactlyTheseLeft(before, after, selected.size()) || after.selectedRows.size() != 1) {
        return std::nullopt;
    }
    const Row target = wantsRowBelow(choice, sort) ? first : first - 1;
    if (!isInList(target, after)) {
        return std::nullopt;
    }
    switch (Row{after.selectedRows.front()} - target) {
    case 1:
        return AfterArchiveMove::up;
    case -1:
        return AfterArchiveMove::down;
    default:
        return std::nullopt;
    }
}

std::optional<int> rowToSelect(AfterArchive choice, std::optional<DateSort> sort, const ListState& before,
                               const ListState& after) {
    const std::vector<int> selected = ascendingRows(before.selectedRows);
    if (selected.empty() || !exactlyTheseLeft(before, after, selected.size()) ||
        !after.selectedRows.empty() || after.rowCount <= 0) {
        return std::nullopt;
    }
    const auto removed = static_cast<Row>(selected.size());
    const Row above = Row{selected.front()} - 1;
    // The row that followed the last selected one, once the selected rows are gone.
    const Row below = Row{selected.back()} - removed + 1;
    const bool wantsBelow = wantsRowBelow(choice, sort);
    for (const Row row : {wantsBelow ? below : above, wantsBelow ? above : below}) {
        if (isInList(row, after)) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

std::optional<AfterArchiveFix> fix(AfterArchive choice, std::optional<DateSort> sort, const ListState& before,
                                   const ListState& after) {
    if (!after.selectedRows.empty()) {
        const auto step = move(choice, sort, before, after);
        return step ? std::optional{AfterArchiveFix::step(*step)} : std::nullopt;
    }
    const auto row = rowToSelect(choice, sort, before, after);
    return row ? std::optional{AfterArchiveFix::select(*row)} : std::nullopt;
}

} // namespace kestrova::AfterArchiveRepair
