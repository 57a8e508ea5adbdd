/*
 * Finds the next step toward a mailbox in a sidebar given as a flat list of rows, and adds nested
 * sidebar rows to a menu's mailbox list. A row's subtree is the run of deeper rows right after it,
 * so parents and children are worked out from levels alone. A walk collects the rows named like
 * the first title, descends from each, and answers with a row to select, a row to expand, or
 * neither. Row indices hold only for the rows passed in, so they must be read again after an
 * expansion.
 */
#include "core/mail/MailboxSidebar.hpp"

#include "core/mail/MailTitle.hpp"
#include "core/mail/MenuTitleMatch.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

namespace kestrova::MailboxSidebar {

namespace {

using Rows = std::vector<MailboxSidebarRow>;
using TitleKey = std::vector<std::string>;

// The title passed in must already be normalised; only the row's name is normalised here.
bool isNamed(const MailboxSidebarRow& row, const std::string& normalizedTitle) {
    return MenuTitleMatch::normalize(row.name) == normalizedTitle;
}

/// A row's depth for ordering candidates: an unreadable level counts as deepest.
int depthForOrdering(const MailboxSidebarRow& row) {
    return row.level.value_or(std::numeric_limits<int>::max());
}

/// The first direct child of `parent` named `title`, scanning only the rows of its subtree.
std::optional<std::size_t> childNamed(const Rows& rows, std::size_t parent, const std::string& title) {
    // The parent's level must be readable, which descend checks first. With levels 0, 1, 2, 1, 0
    // and the first row as parent, the scan covers the next three rows and compares the two at
    // level 1. A row with an unreadable level ends the scan, as it can't be placed in the subtree.
    const int level = *rows[parent].level;
    const std::string wanted = MenuTitleMatch::normalize(title);
    for (std::size_t index = parent + 1;
         index < rows.size() && rows[index].level && *rows[index].level > level; ++index) {
        if (*rows[index].level == level + 1 && isNamed(rows[index], wanted)) {
            return index;
        }
    }
    return std::nullopt;
}

/// Whether the row right after `index` lies below it, so the row visibly has children.
bool showsChildren(const Rows& rows, std::size_t index) {
    return index + 1 < rows.size() && rows[index + 1].level && *rows[index + 1].level > *rows[index].level;
}

/// Follows the remaining titles down from `current`: selects the mailbox when every title is found,
/// or expands the row where the way goes on out of sight.
MailboxSidebarStep descend(std::size_t current, std::span<const std::string> rest, const Rows& rows) {
    for (; !rest.empty(); rest = rest.subspan(1)) {
        // Without a level the row's children can't be told from its siblings. A path with no
        // titles left never gets here, so such a row can still be selected.
        if (!rows[current].level) {
            return MailboxSidebarStep::notFound();
        }
        const std::optional<std::size_t> child = childNamed(rows, current, rest.front());
        if (!child) {
            const std::optional<bool> expanded = rows[current].expanded;
            // An unknown disclosure state equals neither true nor false, so the rows decide: if a
            // deeper row follows, the children are taken as shown and the title as missing; if
            // none does, they may be hidden. A row known to be expanded is never expanded again.
            const bool mayHideChildren = expanded == false || (!expanded && !showsChildren(rows, current));
            return mayHideChildren ? MailboxSidebarStep::expand(current) : MailboxSidebarStep::notFound();
        }
        current = *child;
    }
    return MailboxSidebarStep::select(current);
}

TitleKey keyOf(std::span<const std::string> titles) {
    TitleKey key;
    key.reserve(titles.size());
    for (const std::string& title : titles) {
        key.push_back(MenuTitleMatch::normalize(title));
    }
    return key;
}

} // namespace

MailboxSidebarStep step(const std::vector<std::string>& path, const Rows& rows,
                        const std::set<std::size_t>& skipExpanding) {
    if (path.empty()) {
        return MailboxSidebarStep::notFound();
    }
    const std::string first = MenuTitleMatch::normalize(path.front());
    std::vector<std::size_t> candidates;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (isNamed(rows[index], first)) {
            candidates.push_back(index);
        }
    }
    // Stable, so that rows of equal depth keep their sidebar order.
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t left, std::size_t right) {
        return depthForOrdering(rows[left]) < depthForOrdering(rows[right]);
    });
    std::optional<MailboxSidebarStep> expansion;
    // Taking the rest needs a path with at least one title, which the check at the top ensures.
    const std::span<const std::string> rest = std::span(path).subspan(1);
    for (std::size_t candidate : candidates) {
        const MailboxSidebarStep found = descend(candidate, rest, rows);
        if (found.selectedRow()) {
            return found;
        }
        // An expansion is only remembered, since a later candidate may already show the whole path
        // and selecting it wins. Rows in skipExpanding are passed over, or a row that stays closed
        // would be proposed again without end.
        if (const auto row = found.expandedRow(); row && !expansion && !skipExpanding.contains(*row)) {
            expansion = found;
        }
    }
    return expansion.value_or(MailboxSidebarStep::notFound());
}

// One title is passed for each row, so the index that comes back is also the row's index.
MailboxSidebarStep stepSelecting(std::string_view name, const Rows& rows) {
    std::vector<std::optional<std::string>> titles;
    titles.reserve(rows.size());
    for (const MailboxSidebarRow& row : rows) {
        titles.emplace_back(row.name);
    }
    const std::optional<std::size_t> row = MailLayout::sidebarRow(name, titles);
    return row ? MailboxSidebarStep::select(*row) : MailboxSidebarStep::notFound();
}

std::optional<std::vector<std::vector<std::string>>> paths(const Rows& rows) {
    std::vector<std::vector<std::string>> result;
    result.reserve(rows.size());
    std::vector<std::string> previous;
    for (const MailboxSidebarRow& row : rows) {
        // The list holds the titles of the row before, so its size is the deepest level allowed: 0
        // for the first row, 2 after a row at level 1. The sign is tested before the cast to an
        // unsigned type.
        if (!row.level || *row.level < 0 || static_cast<std::size_t>(*row.level) > previous.size()) {
            return std::nullopt;
        }
        // Cuts the list back to the row's ancestors. After levels 0, 1, 2, a row at level 1 keeps
        // the first title and adds its own.
        previous.resize(static_cast<std::size_t>(*row.level));
        previous.push_back(row.name);
        result.push_back(previous);
    }
    return result;
}

std::vector<MailboxEntry> goToEntries(const std::vector<MailboxEntry>& menu, const Rows& sidebar) {
    // Without trustworthy levels no sidebar path can be built, so the menu's list is returned
    // unchanged.
    const auto rowPaths = paths(sidebar);
    if (!rowPaths) {
        return menu;
    }
    std::set<TitleKey> known;
    for (const MailboxEntry& entry : menu) {
        // Both forms are recorded because a sidebar path may match either the full or the
        // collapsed one.
        known.insert(keyOf(entry.displayPath));
        known.insert(keyOf(entry.path));
    }
    std::vector<MailboxEntry> result = menu;
    for (std::size_t index = 0; index < sidebar.size(); ++index) {
        const std::vector<std::string>& path = (*rowPaths)[index];
        if (path.size() < 2 || text::trimmingWhiteSpace(sidebar[index].name).empty()) {
            continue;
        }
        TitleKey key = keyOf(path);
        // The second lookup leaves out the top title: a sidebar path iCloud, Work counts as known
        // when the menu lists just Work.
        if (known.contains(key) || known.contains(keyOf(std::span(path).subspan(1)))) {
            continue;
        }
        known.insert(std::move(key));
        // The path is also given as the display path, which keeps the constructor from collapsing
        // a repeated last title. The empty indices tell that the entry has no menu position.
        result.emplace_back(path, std::vector<int>{}, path);
    }
    return result;
}

} // namespace kestrova::MailboxSidebar
