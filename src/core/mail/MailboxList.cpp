/*
 * Flattens a tree of menu nodes into mailbox entries and later finds an entry's item again among
 * live titles. The walk goes depth first, giving each entry its titles and positions from the top
 * level down; the entry's constructor then collapses the titles for display, and a last pass drops
 * entries whose display path has already been seen. Titles are compared in normalised form, while
 * entries keep them as read.
 */
#include "core/mail/MailboxList.hpp"

#include "core/mail/MenuTitleMatch.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace kestrova {

namespace MailboxList {

namespace {
constexpr std::string_view messageMenu = "Mail.menuBar.messageMenu";

struct Walk {
    bool includeDisabled;
    std::vector<MailboxEntry> found;

    void level(const std::vector<MailboxMenuNode>& items, const std::vector<std::string>& pathPrefix,
               const std::vector<int>& indexPrefix) {
        for (std::size_t position = 0; position < items.size(); ++position) {
            item(items[position], pathPrefix, indexPrefix, static_cast<int>(position));
        }
    }

    // The path and indices are copies, so what one item appends never reaches its siblings. The
    // position counts skipped items too: a mailbox after two items and a separator gets index 3.
    void item(const MailboxMenuNode& node, std::vector<std::string> path, std::vector<int> indices,
              int position) {
        // Separators and blank items hide everything below them.
        if (text::trimmingWhiteSpace(node.title).empty()) {
            return;
        }
        path.push_back(node.title);
        indices.push_back(position);
        if (node.children.empty()) {
            // An unreadable enabled state counts as enabled here, whereas a submenu item below
            // must be known to be enabled, even with includeDisabled.
            if (includeDisabled || node.enabled.value_or(true)) {
                found.emplace_back(path, indices);
            }
            return;
        }
        // A submenu that repeats its own title inside stands for the mailbox through that child;
        // otherwise the submenu item is the mailbox, but only when Mail says it can take messages.
        if (!hasChildNamedLikeItself(node) && node.enabled == true) {
            // For Projects containing Projects and Old, nothing is added here: the inner item
            // yields the path Projects, Projects, which is shown as Projects. The children are
            // walked either way, so Old is still reached.
            found.emplace_back(path, indices);
        }
        level(node.children, path, indices);
    }

    static bool hasChildNamedLikeItself(const MailboxMenuNode& node) {
        const std::string own = MenuTitleMatch::normalize(node.title);
        return std::any_of(node.children.begin(), node.children.end(), [&](const MailboxMenuNode& child) {
            return MenuTitleMatch::normalize(child.title) == own;
        });
    }
};

// The first entry in menu order wins. Display paths are compared exactly as stored, and the set
// takes its copy before the entry is moved out.
std::vector<MailboxEntry> withoutRepeatedDisplayPaths(std::vector<MailboxEntry> entries) {
    std::set<std::vector<std::string>> seen;
    std::vector<MailboxEntry> kept;
    for (auto& entry : entries) {
        if (seen.insert(entry.displayPath).second) {
            kept.push_back(std::move(entry));
        }
    }
    return kept;
}
} // namespace

MailMenuItemSpec moveToMenuItem() {
    return MailMenuItemSpec("Mail.menuBar.messageMenu.moveTo", messageMenu, false);
}

MailMenuItemSpec copyToMenuItem() {
    return MailMenuItemSpec("Mail.menuBar.messageMenu.copyTo", messageMenu, false);
}

std::vector<MailboxEntry> entries(const std::vector<MailboxMenuNode>& topLevel, bool includeDisabled) {
    Walk walk{includeDisabled, {}};
    walk.level(topLevel, {}, {});
    return withoutRepeatedDisplayPaths(std::move(walk.found));
}

std::vector<std::string> collapse(const std::vector<std::string>& path) {
    // Only one repetition is dropped, so A, A, A becomes A, A. The title kept is the upper one, in
    // the form it was read.
    if (path.size() >= 2 && MenuTitleMatch::normalize(path[path.size() - 1]) ==
                                MenuTitleMatch::normalize(path[path.size() - 2])) {
        return {path.begin(), path.end() - 1};
    }
    return path;
}

std::optional<std::size_t> resolveIndex(std::string_view expected, std::optional<int> hint,
                                        const std::vector<std::string>& liveTitles) {
    // The sign is checked before the cast, which would turn -1 into a huge index. The hint settles
    // which of several equal titles is meant: for Work in the list A, Work, Work, hint 2 gives 2,
    // while the search below would give 1.
    if (hint && *hint >= 0 && static_cast<std::size_t>(*hint) < liveTitles.size() &&
        MenuTitleMatch::normalize(liveTitles[static_cast<std::size_t>(*hint)]) ==
            MenuTitleMatch::normalize(expected)) {
        return static_cast<std::size_t>(*hint);
    }
    return MenuTitleMatch::bestMatch(expected, liveTitles);
}

std::string moveToast(const MailboxEntry& entry) {
    return "Moved to " + entry.name();
}

std::string copyToast(const MailboxEntry& entry) {
    return "Copied to " + entry.name();
}

std::string goToFailureToast(const MailboxEntry& entry) {
    return "Can't go to " + entry.name();
}

} // namespace MailboxList

} // namespace kestrova
