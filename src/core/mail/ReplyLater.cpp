/*
 * Finds the sidebar row for flagged messages, preferably the child row of one flag colour, and
 * builds labels for the colours. A visible colour row wins over expanding a flagged row, and
 * expanding wins over settling for the first flagged row itself. The caller repeats the step with
 * fresh rows after an expansion and passes the rows already expanded, which lets the walk end.
 */
#include "core/mail/ReplyLater.hpp"

#include "core/mail/MailTitle.hpp"
#include "core/mail/MenuTitleMatch.hpp"

namespace kestrova::ReplyLater {

namespace {

bool isDeeper(const MailboxSidebarRow& row, int level) {
    return row.level && *row.level > level;
}

} // namespace

MailboxSidebarStep step(const std::vector<MailboxSidebarRow>& rows, std::string_view flagged,
                        const std::optional<std::string>& colorName,
                        const std::set<std::size_t>& skipExpanding) {
    const std::string flaggedTitle = MailTitle::normalize(flagged);
    if (flaggedTitle.empty()) {
        return MailboxSidebarStep::notFound();
    }
    std::vector<std::size_t> flaggedRows;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (MailTitle::normalize(rows[index].name) == flaggedTitle) {
            flaggedRows.push_back(index);
        }
    }
    if (flaggedRows.empty()) {
        return MailboxSidebarStep::notFound();
    }
    // With no colour, or one that normalises to nothing, the search below is skipped and the first
    // flagged row is selected.
    const std::string color = colorName ? MailTitle::normalize(*colorName) : std::string();
    std::optional<std::size_t> toExpand;
    if (!color.empty()) {
        for (const std::size_t row : flaggedRows) {
            if (!rows[row].level) {
                continue;
            }
            const int level = *rows[row].level;
            bool showsChildren = false;
            // The loop runs only over the flagged row's subtree, and isDeeper ensures that each
            // row in it has a level to read. If Flagged is row 4 at level 0, followed by Red and
            // Orange at level 1, Orange gives row 6.
            for (std::size_t child = row + 1; child < rows.size() && isDeeper(rows[child], level); ++child) {
                showsChildren = true;
                if (*rows[child].level == level + 1 && MailTitle::normalize(rows[child].name) == color) {
                    return MailboxSidebarStep::select(child);
                }
            }
            const std::optional<bool> expanded = rows[row].expanded;
            // An unknown state counts as collapsed only when no deeper row follows.
            const bool collapsed = expanded == false || (!expanded && !showsChildren);
            // The search continues after noting a row to expand, as another flagged row may
            // already show the colour.
            if (collapsed && !toExpand && !skipExpanding.contains(row)) {
                toExpand = row;
            }
        }
    }
    if (toExpand) {
        return MailboxSidebarStep::expand(*toExpand);
    }
    // Also reached when the colour was not found and no row is left to expand.
    return MailboxSidebarStep::select(flaggedRows.front());
}

std::string label(FlagColor color, const std::optional<std::string>& mailTitle) {
    const std::string title = mailTitle ? MenuTitleMatch::normalize(*mailTitle) : std::string();
    const std::string_view english = name(color);
    if (title.empty()) {
        return std::string(english);
    }
    // The comparison ignores direction marks, but the title returned still has them. When the
    // names differ, both are shown: "Rot" with the English name "Red" gives "Rot (Red)".
    if (MailTitle::normalize(title) == MailTitle::normalize(english)) {
        return title;
    }
    return title + " (" + std::string(english) + ")";
}

} // namespace kestrova::ReplyLater
