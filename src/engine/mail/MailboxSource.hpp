#pragma once

// The way to Mail's mailboxes: reads the mailbox tree below Message › Move to or Copy to, presses
// one mailbox item of it, and reaches a mailbox for viewing by stepping through the sidebar. The
// menus are read in place, never opened on screen. No state survives a call, no operation throws,
// and every Accessibility call carries a messaging time-out. Runs on its caller's thread, which is
// one of the engine's serial queues, never the main thread; `goTo` sleeps that thread on the clock
// while it waits for the sidebar to grow.

#include "core/commands/FailureReason.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/mail/MailboxSidebarRow.hpp"
#include "core/mail/MailboxSidebarStep.hpp"
#include "engine/mail/MailFocus.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::MailboxSource {

/// Items examined by one tree read, over all its levels.
inline constexpr int maxTreeItems = MailboxList::maxItems;
/// Menu levels one tree read reads; the Move to or Copy to submenu is level 1.
inline constexpr int maxTreeLevels = MailboxList::maxDepth;
/// Time left below which a tree read reads no further item.
inline constexpr Duration treeFloor = Duration::seconds(0.01);
/// Items read from one menu level when resolving a mailbox.
inline constexpr int maxResolvedItems = 2000;
/// Time left below which a mailbox is not pressed.
inline constexpr Duration pressFloor = Duration::seconds(0.05);
/// Longest wait for the sidebar to grow after an expansion, and its poll interval.
inline constexpr Duration expansionWait = Duration::seconds(0.6);
inline constexpr Duration expansionPoll = Duration::seconds(0.05);
/// Time for focusing the message list after a go-to, and the least time left to try it.
inline constexpr Duration listFocusSpan = Duration::seconds(1.0);
inline constexpr Duration listFocusFloor = Duration::seconds(0.05);
/// Steps a go-to to a picked mailbox takes beyond the titles of its path.
inline constexpr int extraGoToSteps = 6;

/// The answer of a tree read.
struct [[nodiscard]] MenuRead {
    /// The Move to or Copy to item's enabled state as the search read it, and the nodes of its
    /// submenu in menu order (none when it has no submenu or was not read for being disabled).
    struct Read {
        std::optional<bool> enabled;
        std::vector<MailboxMenuNode> nodes;
        bool operator==(const Read&) const = default;
    };
    /// The item is not in Mail's menus.
    struct MenuItemMissing {
        bool operator==(const MenuItemMissing&) const = default;
    };
    /// The menu search failed or the item's submenu could not be reached.
    struct NotResponding {
        bool operator==(const NotResponding&) const = default;
    };

    std::variant<Read, MenuItemMissing, NotResponding> value;

    bool operator==(const MenuRead&) const = default;
};

/// One mailbox's menu item found again from its title path.
struct [[nodiscard]] Resolved {
    struct Found {
        platform::AXElement item;
        bool operator==(const Found&) const = default;
    };
    /// The path is empty, a title is not on its level, or an item on the way has no submenu.
    struct NotFound {
        bool operator==(const NotFound&) const = default;
    };
    /// A read on the way failed.
    struct Unreadable {
        bool operator==(const Unreadable&) const = default;
    };

    std::variant<Found, NotFound, Unreadable> value;

    bool operator==(const Resolved&) const = default;
};

/// The answer of a press or a go-to: success without a reason, or a failure with one.
struct [[nodiscard]] Result {
    bool succeeded = false;
    std::optional<FailureReason> failure{};

    static Result success() { return {.succeeded = true}; }
    static Result failed(FailureReason reason) { return {.failure = reason}; }

    bool operator==(const Result&) const = default;
};

/// Told the rows read and the positions of the rows this go-to has already expanded; answers a
/// step whose position lies inside the rows it was given.
using StepFunction = std::function<MailboxSidebarStep(const std::vector<MailboxSidebarRow>& rows,
                                                      const std::set<std::size_t>& expanded)>;

// Deadlines are on the clock passed in; never where there is none.

/// The mailbox tree below `menuItem`, read within the time and size limits above. With
/// `stopIfDisabled`, a disabled item (nothing selected) answers at once without its submenu.
MenuRead readMenuTree(platform::Accessibility& ax, platform::Clock& clock, std::int32_t pid,
                      const MailMenuItemSpec& menuItem, bool stopIfDisabled);

/// The item of the mailbox at `path` below the Move to or Copy to item `below`. Unless `exact`,
/// each level keeps its hinted position while that still bears the title and otherwise takes the
/// best title match; with `exact` only an exact title match counts and the hints are not used.
Resolved resolveMailbox(platform::Accessibility& ax, platform::Clock& clock, const platform::AXElement& below,
                        const std::vector<std::string>& path, const std::vector<std::optional<int>>& hints,
                        bool exact);

/// Presses the mailbox item of `entry` below `menuItem`, moving or copying the selected messages.
/// An item that tells no enabled state is pressed; only one that reports itself disabled is not.
Result press(platform::Accessibility& ax, platform::Clock& clock, const MailboxEntry& entry,
             const MailMenuItemSpec& menuItem, std::int32_t pid, AbsoluteTime deadline, bool exact);

/// Gives `window`'s message list keyboard focus, taking at most a second and nothing past
/// `deadline`; does nothing when the list is not found or little time is left.
void focusMessageList(platform::Accessibility& ax, platform::Clock& clock, const platform::AXElement& window,
                      AbsoluteTime deadline);

/// Steps Mail's sidebar toward a mailbox, at most `maxSteps` times, as `step` tells it, and
/// focuses the message list once the mailbox is selected. `focus` is not consulted. An empty
/// `isCancelled` never cancels; it is asked at the start of each step.
Result goTo(platform::Accessibility& ax, platform::Clock& clock, std::int32_t pid, MailFocus& focus,
            AbsoluteTime deadline, int maxSteps, const std::function<bool()>& isCancelled,
            const StepFunction& step);

/// Steps the sidebar to the picked mailbox `entry` by its display path.
Result goTo(platform::Accessibility& ax, platform::Clock& clock, const MailboxEntry& entry, std::int32_t pid,
            AbsoluteTime deadline);

} // namespace kestrova::MailboxSource
