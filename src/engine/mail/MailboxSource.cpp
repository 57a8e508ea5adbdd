/*
 * Works on Mail's mailboxes by two routes: the submenus of a menu item, and the rows of the
 * sidebar. On the menu route `readMenuTree` turns submenus into plain nodes that hold no elements,
 * so `press` has to find its item again through `resolveMailbox`, from the titles and position
 * hints in the entry. On the sidebar route `goTo` repeats a cycle of reading the rows, asking
 * `step` and expanding one row, until a row can be selected. Failed reads thin out the tree, but
 * they end a resolve, because there a gap could lead to the wrong mailbox.
 */
#include "engine/mail/MailboxSource.hpp"

#include "core/mail/MailboxSidebar.hpp"
#include "core/mail/MenuTitleMatch.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXAttributes.hpp"
#include "engine/accessibility/AXBudget.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "engine/mail/MailSidebar.hpp"

#include <algorithm>
#include <limits>

namespace kestrova::MailboxSource {

namespace {

using platform::AXElement;

constexpr AbsoluteTime noDeadline = AbsoluteTime::never();
/// The floor of the submenu look-ups, which have no deadline of their own.

const std::vector<std::string> treeItemAttributes{"AXTitle", "AXEnabled"};
const std::vector<std::string> enabledAttributes{"AXEnabled"};

/// The menu of an item whose messaging time-out is already set, bounded only by the per-call
/// time-out. Throws `AXFailure`.
std::optional<AXElement> submenuOf(platform::Accessibility& ax, const platform::Clock& clock,
                                   const AXElement& item) {
    const AXBudget budget{noDeadline, AXTimings::readTimeout, AXTimings::callFloor,
                          [&clock] { return clock.now(); }};
    return MailMenuBar::submenu(ax, item, budget);
}

/// The state of one tree read, shared by all its levels.
struct Walk {
    AXBudget budget;
    int count = 0;

    bool spent() const {
        // The walk ends at the item limit or when the time left is no more than the floor. With a
        // floor of 10 ms, exactly 10 ms left already counts as spent.
        return count >= maxTreeItems || !(budget.deadline.since(budget.now()) > budget.floor);
    }
};

// Declared early because the tree is read by mutual recursion: `readLevel` calls `nodeOf` for each
// item, that calls `childrenOf`, and that calls `readLevel` one level deeper. All of them share
// the same `Walk`.
std::vector<MailboxMenuNode> readLevel(platform::Accessibility& ax, const platform::Clock& clock,
                                       const AXElement& menu, int depth, Walk& walk);

std::vector<MailboxMenuNode> childrenOf(platform::Accessibility& ax, const platform::Clock& clock,
                                        const AXElement& item, int depth, Walk& walk) {
    std::optional<AXElement> submenu;
    try {
        // This look-up does not draw on the walk's deadline. Time it takes shows up in the `spent`
        // check with which `readLevel` starts. An unreadable submenu leaves the item as a leaf.
        submenu = submenuOf(ax, clock, item);
    } catch (const AXFailure&) {
        return {};
    }
    if (!submenu || depth >= maxTreeLevels) {
        return {};
    }
    return readLevel(ax, clock, *submenu, depth + 1, walk);
}

MailboxMenuNode nodeOf(platform::Accessibility& ax, const platform::Clock& clock, const AXElement& item,
                       int depth, Walk& walk) {
    AXAttributes facts;
    try {
        facts = AX::attributes(ax, item, treeItemAttributes);
    } catch (const AXFailure&) {
        // An unreadable item still gives a node, untitled and disabled, so that the nodes after it
        // keep the same positions as their items in the menu.
        return {"", false, {}};
    }
    MailboxMenuNode node{facts.string("AXTitle").value_or(""), facts.boolean("AXEnabled"), {}};
    // An untitled item is a separator, whose submenu is not worth a look.
    if (!node.title.empty()) {
        node.children = childrenOf(ax, clock, item, depth, walk);
    }
    return node;
}

std::vector<MailboxMenuNode> readLevel(platform::Accessibility& ax, const platform::Clock& clock,
                                       const AXElement& menu, int depth, Walk& walk) {
    if (walk.spent() || !AX::applyBudget(ax, menu, walk.budget)) {
        return {};
    }
    std::vector<AXElement> items;
    try {
        // `spent` was false above, so `count` is below the limit and at least two items are asked
        // for. This bound alone does not hold the total down, since the submenus of earlier items
        // raise `count` as well; the check inside the loop does that.
        items = AX::children(ax, menu, maxTreeItems + 1 - walk.count, true);
    } catch (const AXFailure&) {
        return {};
    }
    std::vector<MailboxMenuNode> nodes;
    for (const AXElement& item : items) {
        if (walk.spent()) {
            break;
        }
        // Counted before it is read, so separators and unreadable items use up the limit too.
        ++walk.count;
        // Must come before `nodeOf`, which reads the item and looks up its submenu without setting
        // a time-out on it.
        if (!AX::applyBudget(ax, item, walk.budget)) {
            break;
        }
        nodes.push_back(nodeOf(ax, clock, item, depth, walk));
    }
    return nodes;
}

/// The titles of a menu's items in item order; nothing when a read failed.
std::optional<std::vector<std::string>> titlesOf(platform::Accessibility& ax,
                                                 const std::vector<AXElement>& items) {
    std::vector<std::string> titles;
    try {
        for (const AXElement& item : items) {
            ax.setMessagingTimeout(item, AXTimings::readTimeout.inSecondsFloat());
            const auto value = AX::attribute(ax, item, "AXTitle");
            const std::string* title = value ? value->as<std::string>() : nullptr;
            // An item without a text title takes an empty string instead of being left out,
            // because the caller uses a position in this list as an index into `items`.
            titles.push_back(title ? *title : std::string());
        }
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    return titles;
}

std::optional<std::size_t> positionOf(const std::string& title, std::optional<int> hint,
                                      const std::vector<std::string>& titles, bool exact) {
    return exact ? MenuTitleMatch::exactMatch(title, titles) : MailboxList::resolveIndex(title, hint, titles);
}

Result failureOf(const MailMenuBar::Failed& failed) {
    // Only a time-out keeps its own reason; every other search failure is reported as Mail not
    // responding.
    return Result::failed(failed.reason == FailureReason::timedOut ? FailureReason::timedOut
                                                                   : FailureReason::mailNotResponding);
}

/// The item of `entry` below the found Move to or Copy to item, or the failure that ends the press.
std::variant<AXElement, Result> mailboxItem(platform::Accessibility& ax, platform::Clock& clock,
                                            const AXElement& menuItem, const MailboxEntry& entry,
                                            bool exact) {
    const std::vector<std::optional<int>> hints(entry.indices.begin(), entry.indices.end());
    const Resolved resolved = resolveMailbox(ax, clock, menuItem, entry.path, hints, exact);
    if (const auto* found = std::get_if<Resolved::Found>(&resolved.value)) {
        return found->item;
    }
    return std::holds_alternative<Resolved::NotFound>(resolved.value)
               ? Result::failed(FailureReason::menuItemMissing)
               : Result::failed(FailureReason::mailNotResponding);
}

/// Whether the item says it is disabled; a state that cannot be read does not refuse the press.
bool reportsDisabled(platform::Accessibility& ax, const AXElement& item) {
    ax.setMessagingTimeout(item, AXTimings::readTimeout.inSecondsFloat());
    try {
        return AX::attributes(ax, item, enabledAttributes).boolean("AXEnabled") == false;
    } catch (const AXFailure&) {
        return false;
    }
}

/// Waits, at most until `until`, for the outline to hold another number of rows than `before`.
void awaitGrowth(platform::Accessibility& ax, platform::Clock& clock, const AXElement& outline,
                 std::size_t before, AbsoluteTime until) {
    while (clock.now() < until) {
        // Sleeps before the first count and never beyond `until`: with 20 ms left it sleeps 20 ms,
        // not the full 50 ms interval.
        clock.sleep(std::min(expansionPoll, until.since(clock.now())).inSeconds());
        ax.setMessagingTimeout(outline, AXTimings::readTimeout.inSecondsFloat());
        const auto count = ax.attributeValueCount(outline, "AXRows");
        // A failed count is treated as no change, and polling goes on. The caller is not told
        // whether the rows changed or time ran out; it reads the rows afresh either way.
        if (count.error == platform::AXErrorCode::success &&
            count.value != static_cast<std::int64_t>(before)) {
            return;
        }
    }
}

} // namespace

MenuRead readMenuTree(platform::Accessibility& ax, platform::Clock& clock, std::int32_t pid,
                      const MailMenuItemSpec& menuItem, bool stopIfDisabled) {
    const AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(ax, clock, menuItem, app, AXTimings::readTimeout, noDeadline);
    if (std::holds_alternative<MailMenuBar::Missing>(lookup)) {
        return {MenuRead::MenuItemMissing{}};
    }
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    if (!found) {
        return {MenuRead::NotResponding{}};
    }
    // Only a definite false stops here. An item whose enabled state is unknown has its submenu
    // read.
    if (stopIfDisabled && found->enabled == false) {
        return {MenuRead::Read{false, {}}};
    }
    std::optional<AXElement> submenu;
    try {
        submenu = submenuOf(ax, clock, found->element);
    } catch (const AXFailure&) {
        return {MenuRead::NotResponding{}};
    }
    if (!submenu) {
        return {MenuRead::Read{found->enabled, {}}};
    }
    // The time budget starts only now, after the menu search and the first submenu look-up, so a
    // slow search does not shorten the tree read.
    Walk walk{AXBudget{clock.now() + MailboxList::readBudget, AXTimings::readTimeout, treeFloor,
                       [&clock] { return clock.now(); }},
              0};
    return {MenuRead::Read{found->enabled, readLevel(ax, clock, *submenu, 1, walk)}};
}

Resolved resolveMailbox(platform::Accessibility& ax, platform::Clock& clock, const AXElement& below,
                        const std::vector<std::string>& path, const std::vector<std::optional<int>>& hints,
                        bool exact) {
    // The loop below indexes `path[level]` before it compares `level` with the size, so an empty
    // path must not get that far.
    if (path.empty()) {
        return {Resolved::NotFound{}};
    }
    try {
        std::optional<AXElement> menu = submenuOf(ax, clock, below);
        // At the top of each round `menu` is the submenu that should hold `path[level]`. For the
        // path Work, Reports, round 0 finds Work and moves to its submenu; round 1 finds Reports
        // and returns it, since 1 + 1 equals the path's size. The loop ends by its condition only
        // when an item on the way has no submenu.
        for (std::size_t level = 0; menu; ++level) {
            ax.setMessagingTimeout(*menu, AXTimings::readTimeout.inSecondsFloat());
            const std::vector<AXElement> items = AX::children(ax, *menu, maxResolvedItems, true);
            const auto titles = titlesOf(ax, items);
            // A partial list of titles is not matched against, since the wanted title, or a better
            // match, could be among those not read.
            if (!titles) {
                return {Resolved::Unreadable{}};
            }
            // Hints may be fewer than titles; the levels beyond them are matched by title alone.
            const std::optional<int> hint = level < hints.size() ? hints[level] : std::nullopt;
            const auto position = positionOf(path[level], hint, *titles, exact);
            if (!position) {
                return {Resolved::NotFound{}};
            }
            if (level + 1 == path.size()) {
                return {Resolved::Found{items[*position]}};
            }
            menu = submenuOf(ax, clock, items[*position]);
        }
        return {Resolved::NotFound{}};
    } catch (const AXFailure&) {
        return {Resolved::Unreadable{}};
    }
}

Result press(platform::Accessibility& ax, platform::Clock& clock, const MailboxEntry& entry,
             const MailMenuItemSpec& menuItem, std::int32_t pid, AbsoluteTime deadline, bool exact) {
    const AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(ax, clock, menuItem, app, AXTimings::readTimeout, deadline);
    if (const auto* failed = std::get_if<MailMenuBar::Failed>(&lookup)) {
        return failureOf(*failed);
    }
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    if (!found) {
        return Result::failed(FailureReason::menuItemMissing);
    }
    // The item is resolved at the moment of the press, so a menu that changed since the entry was
    // made is matched by its present titles.
    const auto item = mailboxItem(ax, clock, found->element, entry, exact);
    if (const auto* failure = std::get_if<Result>(&item)) {
        return *failure;
    }
    const AXElement& mailbox = std::get<AXElement>(item);
    if (reportsDisabled(ax, mailbox)) {
        return Result::failed(FailureReason::menuItemDisabled);
    }
    // Neither the resolve nor the enabled check looks at `deadline`, so the time left is measured
    // again before the one step that changes mail. With 30 ms left, below the 50 ms floor, nothing
    // is pressed.
    const Duration left = deadline.since(clock.now());
    if (!(left > pressFloor)) {
        return Result::failed(FailureReason::timedOut);
    }
    ax.setMessagingTimeout(mailbox, std::min(left, AXTimings::pressTimeout).inSecondsFloat());
    const platform::AXError error = ax.performAction(mailbox, "AXPress");
    if (error == platform::AXErrorCode::success) {
        return Result::success();
    }
    // `cannotComplete` can also mean that the answer came too late, so this failure does not prove
    // that the messages stayed where they were.
    return Result::failed(error == platform::AXErrorCode::cannotComplete ? FailureReason::mailNotResponding
                                                                         : FailureReason::menuPressFailed);
}

void focusMessageList(platform::Accessibility& ax, platform::Clock& clock, const AXElement& window,
                      AbsoluteTime deadline) {
    const Duration span = std::min(deadline.since(clock.now()), listFocusSpan);
    // Past the deadline the span is negative and fails this test too, so no separate check is
    // needed.
    if (!(span > listFocusFloor)) {
        return;
    }
    MailFocus focus(ax, clock);
    // `span` bounds the whole search, while the smaller of it and the read time-out bounds the
    // single calls. With 0.4 seconds left, neither exceeds 0.4.
    const auto search = focus.messageListSearch(window, std::min(span, AXTimings::readTimeout), false, span);
    if (const auto* found = std::get_if<MailFocus::Found>(&search)) {
        ax.setMessagingTimeout(found->list, AXTimings::readTimeout.inSecondsFloat());
        // Focus is a courtesy after the mailbox is shown: a refusal changes nothing.
        ax.setAttributeValue(found->list, "AXFocused", platform::AXValue(true));
    }
}

Result goTo(platform::Accessibility& ax, platform::Clock& clock, std::int32_t pid, MailFocus& /*focus*/,
            AbsoluteTime deadline, int maxSteps, const std::function<bool()>& isCancelled,
            const StepFunction& step) {
    const MailSidebar::Found found =
        MailSidebar::find(ax, clock, pid, MailSidebar::Caller::mailboxList, deadline);
    if (std::holds_alternative<MailSidebar::Found::TimedOut>(found.value)) {
        return Result::failed(FailureReason::timedOut);
    }
    const auto* sidebar = std::get_if<MailSidebar::Found::Outline>(&found.value);
    if (!sidebar) {
        return Result::failed(FailureReason::sidebarNotFound);
    }
    // Rows this run expanded, by element: rows shift as expansions add rows above them.
    std::vector<AXElement> expanded;
    for (int taken = 0; taken < maxSteps; ++taken) {
        if (isCancelled && isCancelled()) {
            return Result::failed(FailureReason::cancelled);
        }
        const auto read =
            MailSidebar::rows(ax, clock, sidebar->outline, deadline, MailSidebar::Caller::mailboxList);
        if (!read) {
            return Result::failed(deadline > clock.now() ? FailureReason::sidebarUnreadable
                                                         : FailureReason::timedOut);
        }
        // Rebuilt from the elements in each round because positions go stale. If a row expanded at
        // position 3 moves to 5 when a row above it gains two children, 5 is what `step` has to be
        // told.
        std::set<std::size_t> skip;
        for (std::size_t index = 0; index < read->elements.size(); ++index) {
            if (std::ranges::find(expanded, read->elements[index]) != expanded.end()) {
                skip.insert(index);
            }
        }
        const MailboxSidebarStep next = step(read->rows, skip);
        if (const auto row = next.expandedRow(); row && *row < read->elements.size()) {
            // Recorded before the outcome is known, so a row that refuses to expand is also
            // reported to `step` as done and need not be chosen again.
            expanded.push_back(read->elements[*row]);
            if (MailSidebar::expand(ax, read->elements[*row])) {
                // The new rows may appear some time after the expansion. Without the wait, the
                // next round could read the old rows and miss the mailbox just uncovered.
                awaitGrowth(ax, clock, sidebar->outline, read->elements.size(),
                            std::min(clock.now() + expansionWait, deadline));
            }
            // An expansion uses up one of the `maxSteps` rounds, whether or not it succeeded.
            continue;
        }
        const auto row = next.selectedRow();
        // A step that names neither a row to expand nor one to select, or names one outside the
        // rows read, means that the mailbox cannot be reached.
        if (!row || *row >= read->elements.size()) {
            return Result::failed(FailureReason::mailboxNotFound);
        }
        if (!MailSidebar::select(ax, read->elements[*row], sidebar->outline,
                                 MailSidebar::SelectStyle::rowFirst)) {
            return Result::failed(FailureReason::mailboxNotSelectable);
        }
        focusMessageList(ax, clock, sidebar->window, deadline);
        return Result::success();
    }
    return Result::failed(FailureReason::mailboxNotFound);
}

Result goTo(platform::Accessibility& ax, platform::Clock& clock, const MailboxEntry& entry, std::int32_t pid,
            AbsoluteTime deadline) {
    MailFocus focus(ax, clock);
    const std::vector<std::string> path = entry.displayPath;
    // The path is captured by value, so the function does not depend on the lifetime of `entry`.
    const StepFunction toward = [path](const std::vector<MailboxSidebarRow>& rows,
                                       const std::set<std::size_t>& expanded) {
        return MailboxSidebar::step(path, rows, expanded);
    };
    // A path of two titles allows 2 + 6 = 8 rounds, counting the one that selects the mailbox.
    return goTo(ax, clock, pid, focus, deadline, static_cast<int>(path.size()) + extraGoToSteps, {}, toward);
}

} // namespace kestrova::MailboxSource
