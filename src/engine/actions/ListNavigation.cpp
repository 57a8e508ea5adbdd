/*
 * Reaches Mail's message list through the shared focus reader, then changes focus, selection or
 * position by writing Accessibility attributes or by posting key pairs to Mail's process. The list
 * actions share one path: focused window, then the list from the cache or a fresh search, then a
 * messaging time-out on the element before it is written. Posted keys act on whatever holds focus
 * in Mail, so plain arrows are preceded by a focus step or a focus check, depending on the caller.
 * Lookups that fail come back as an empty optional or false, which the actions turn into an
 * ActionResult with its reason.
 */
#include "engine/actions/ListNavigation.hpp"

#include "core/keymap/MailShortcuts.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/actions/MenuCommands.hpp"
#include "engine/events/SyntheticKeys.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailMenuBar.hpp"

#include <string>
#include <utility>

namespace kestrova {

using platform::AXElement;

namespace {

/// Budgets of the message-list search: the per-window cache first, then a fresh search.
constexpr Duration cachedListBudget = Duration::seconds(0.15);
// The budgets add up when the cached search finds nothing: 0.15 s + 1.0 s gives one lookup up to
// 1.15 s of searching.
constexpr Duration freshListBudget = Duration::seconds(1.0);
/// How many elements `focusIsInside` compares: the focused one and five ancestors.
constexpr int focusChainLength = 6;
// With a 0.025 s pause between checks, 0.2 s leaves room for about eight pauses before the last
// check.
constexpr Duration listFocusWait = Duration::seconds(0.2);
constexpr Duration listFocusPoll = Duration::seconds(0.025);
constexpr Duration readingPaneBudget = Duration::seconds(1.0);
constexpr Duration readingPaneCountBudget = Duration::seconds(0.3);
/// Archive then previous: how long Mail is given to take the rows out, and the pause without a count.
constexpr Duration rowsLeaveWait = Duration::seconds(0.5);
// 0.5 s at 0.05 s a pause gives about ten row counts before the wait is given up.
constexpr Duration rowsLeavePoll = Duration::seconds(0.05);
constexpr Duration rowsLeavePause = Duration::seconds(0.15);
constexpr Duration shortcutsBudget = Duration::seconds(2.0);

} // namespace

ListNavigation::ListNavigation(Services services) : services_(std::move(services)) {}

// The time-out is set on this element object, not on the elements later read from it, which is why
// `focusIsInside` sets it again on each ancestor it walks to.
AXElement ListNavigation::application(std::int32_t pid) const {
    const AXElement app = services_.ax.createApplication(pid);
    services_.ax.setMessagingTimeout(app, readTimeout.inSecondsFloat());
    return app;
}

std::optional<AXElement> ListNavigation::focusedWindow(std::int32_t pid) const {
    return services_.focus.focusedWindow(pid, readTimeout);
}

// A missing window and a missing list both give an empty answer, so callers that report
// `messageListNotFound` cover both cases. With `useCache` false the cached search is skipped and
// the lookup goes straight to the fresh one.
std::optional<AXElement> ListNavigation::messageList(std::int32_t pid, bool useCache) const {
    const std::optional<AXElement> window = focusedWindow(pid);
    if (!window) {
        return std::nullopt;
    }
    if (useCache) {
        const MailFocus::ListSearch cached =
            services_.focus.messageListSearch(*window, readTimeout, true, cachedListBudget);
        if (const auto* found = std::get_if<MailFocus::Found>(&cached)) {
            return found->list;
        }
    }
    // A cached search that ends in anything but a found list is not final; this second search
    // decides.
    const MailFocus::ListSearch fresh =
        services_.focus.messageListSearch(*window, readTimeout, false, freshListBudget);
    if (const auto* found = std::get_if<MailFocus::Found>(&fresh)) {
        return found->list;
    }
    return std::nullopt;
}

ActionResult ListNavigation::focusMessageList(std::int32_t pid, bool useCache) const {
    const std::optional<AXElement> list = messageList(pid, useCache);
    if (!list) {
        return ActionResult::fails(FailureReason::messageListNotFound);
    }
    services_.ax.setMessagingTimeout(*list, readTimeout.inSecondsFloat());
    // Success here means that the write was accepted. Whether focus has really arrived in the list
    // is a separate question, which `waitForListFocus` answers for Select All.
    if (services_.ax.setAttributeValue(*list, "AXFocused", true) != platform::AXErrorCode::success) {
        return ActionResult::fails(FailureReason::messageListNotFocusable);
    }
    return ActionResult::ok();
}

// Starts at the application's focused element and climbs through "AXParent" until it meets
// `element`, so focus on a row or cell within the list counts as inside the list. An Accessibility
// failure on the way counts as not inside, which makes callers hold back their key or selection.
bool ListNavigation::focusIsInside(const AXElement& element, std::int32_t pid) const {
    platform::Accessibility& ax = services_.ax;
    std::optional<AXElement> current;
    try {
        const std::optional<platform::AXValue> focused =
            AX::attribute(ax, application(pid), "AXFocusedUIElement");
        const AXElement* focusedElement = focused ? focused->as<AXElement>() : nullptr;
        if (!focusedElement) {
            return false;
        }
        current = *focusedElement;
        // `compared` is the number of the element being checked: 1 is the focused element, 6 its
        // fifth ancestor. At 6 the walk stops before a sixth parent is read, which bounds the
        // number of calls to Mail even if the parent chain is long or loops.
        for (int compared = 1;; ++compared) {
            if (*current == element) {
                return true;
            }
            if (compared == focusChainLength) {
                return false;
            }
            ax.setMessagingTimeout(*current, readTimeout.inSecondsFloat());
            const std::optional<platform::AXValue> parent = AX::attribute(ax, *current, "AXParent");
            const AXElement* parentElement = parent ? parent->as<AXElement>() : nullptr;
            if (!parentElement) {
                return false;
            }
            current = *parentElement;
        }
    } catch (const AXFailure&) {
        return false;
    }
}

// The list is looked up once and the same element is compared on every round, so the polling
// repeats the focus check without repeating the search.
bool ListNavigation::waitForListFocus(std::int32_t pid) const {
    const std::optional<AXElement> list = messageList(pid, true);
    if (!list) {
        return false;
    }
    platform::Clock& clock = services_.clock;
    const AbsoluteTime start = clock.now();
    // The first check comes before any sleep, so focus that is already in place costs no delay.
    do {
        if (focusIsInside(*list, pid)) {
            return true;
        }
        clock.sleep(listFocusPoll.inSeconds());
    } while (start + listFocusWait > clock.now());
    // Focus may arrive during the last sleep, after which the loop ends without checking again;
    // this check catches that case.
    return focusIsInside(*list, pid);
}

// Opening means moving focus into the web area of the reading pane in the focused window. The
// three failure reasons tell apart a missing window, a missing pane and a pane that refuses focus.
ActionResult ListNavigation::openMessage(std::int32_t pid) const {
    const std::optional<AXElement> window = focusedWindow(pid);
    if (!window) {
        return ActionResult::fails(FailureReason::windowNotFound);
    }
    const std::optional<AXElement> webArea =
        services_.focus.readingPaneWebArea(*window, readTimeout, readingPaneBudget);
    if (!webArea) {
        return ActionResult::fails(FailureReason::readingPaneNotFound);
    }
    services_.ax.setMessagingTimeout(*webArea, readTimeout.inSecondsFloat());
    if (services_.ax.setAttributeValue(*webArea, "AXFocused", true) != platform::AXErrorCode::success) {
        return ActionResult::fails(FailureReason::readingPaneNotFocusable);
    }
    return ActionResult::ok();
}

// Writes an empty array as the list's selected rows. No key is involved, so the list need not hold
// focus and focus is left where it is.
ActionResult ListNavigation::deselectAll(std::int32_t pid) const {
    const std::optional<AXElement> list = messageList(pid, true);
    if (!list) {
        return ActionResult::fails(FailureReason::messageListNotFound);
    }
    services_.ax.setMessagingTimeout(*list, readTimeout.inSecondsFloat());
    if (services_.ax.setAttributeValue(*list, "AXSelectedRows", platform::AXValue::Array{}) !=
        platform::AXErrorCode::success) {
        return ActionResult::fails(FailureReason::selectionNotSettable);
    }
    return ActionResult::ok();
}

bool ListNavigation::postKey(std::uint16_t keyCode, platform::EventFlags flags, std::int32_t pid) const {
    // Both events are made before either is posted, so a failure here leaves Mail with no key
    // pressed and not released. True means that the pair was handed over, not that Mail acted on
    // it.
    auto pair = SyntheticKeys::events(services_.events, keyCode, flags);
    if (!pair) {
        return false;
    }
    services_.events.postToPid(pid, pair->first);
    services_.events.postToPid(pid, pair->second);
    return true;
}

// The `messageList` context stands for focus already being in the list, so nothing is written
// then. In another context a failed focus step ends the action before a key could land elsewhere.
// Any Command other than `next` posts the up arrow, so callers pass `next` or `previous`.
ActionResult ListNavigation::postArrow(Command command, CommandContext context, std::int32_t pid) const {
    if (context != CommandContext::messageList) {
        const ActionResult focused = focusMessageList(pid, true);
        if (!focused.succeeded) {
            return focused;
        }
    }
    if (!postKey(command == Command::next ? downArrow : upArrow, SyntheticKeys::arrowKeyFlags, pid)) {
        return ActionResult::fails(FailureReason::keyNotPosted);
    }
    return ActionResult::ok();
}

ActionResult ListNavigation::selectAll(CommandContext context, std::int32_t pid, MailPort& mail,
                                       const IsCancelled& isCancelled) const {
    if (context != CommandContext::messageList) {
        const ActionResult focused = focusMessageList(pid, true);
        if (!focused.succeeded) {
            return focused;
        }
        // Select All acts on whatever holds focus: make sure that is the list before pressing.
        if (!waitForListFocus(pid)) {
            return ActionResult::fails(FailureReason::listFocusNotConfirmed);
        }
    }
    return MenuCommands::pressMenuCommand(Command::selectAll, mail, true, isCancelled);
}

// Picks the arrow by how many messages the reading pane shows. With 3 shown, Option stays on and
// the step is made inside the conversation; with 1, the plain arrow moves to the neighbouring row
// of the list. A count that could not be read keeps Option as well, and focus is then left alone.
ActionResult ListNavigation::stepInConversation(std::uint16_t keyCode, CommandContext context,
                                                std::int32_t pid) const {
    const std::optional<int> shown =
        services_.focus.readingPaneMessageCount(pid, readTimeout, readingPaneCountBudget);
    platform::EventFlags flags = optionArrowFlags;
    if (shown && *shown < 2) {
        // A single message: the conversation is the list itself.
        if (context != CommandContext::messageList) {
            const ActionResult focused = focusMessageList(pid, true);
            if (!focused.succeeded) {
                return focused;
            }
        }
        flags = SyntheticKeys::arrowKeyFlags;
    }
    if (!postKey(keyCode, flags, pid)) {
        return ActionResult::fails(FailureReason::keyNotPosted);
    }
    return ActionResult::ok();
}

std::optional<std::int64_t> ListNavigation::rowCount(const AXElement& list) const {
    const platform::AXAnswer<std::int64_t> count = services_.ax.attributeValueCount(list, "AXRows");
    if (count.error != platform::AXErrorCode::success) {
        return std::nullopt;
    }
    return count.value;
}

// Presses the archive item, waits for the rows to go, then posts one up arrow. The rows are
// counted before the press, since afterwards there would be nothing to compare with. Once the
// press has succeeded, every later exit returns that same success.
ActionResult ListNavigation::archiveThenPrevious(CommandContext context, std::int32_t pid, MailPort& mail,
                                                 const IsCancelled& isCancelled) const {
    const std::optional<AXElement> list = messageList(pid, true);
    const std::optional<std::int64_t> before = list ? rowCount(*list) : std::nullopt;
    const ActionResult archived =
        MenuCommands::pressMenuCommand(Command::archiveThenPrevious, mail, true, isCancelled);
    if (!archived.succeeded) {
        return archived;
    }
    platform::Clock& clock = services_.clock;
    if (before) {
        const AbsoluteTime deadline = clock.now() + rowsLeaveWait;
        while (clock.now() < deadline) {
            const std::optional<std::int64_t> now = rowCount(*list);
            // With 40 rows before, a reading of 39 ends the wait, and so does a count that can no
            // longer be read. If the count stays at 40, the deadline ends it and the step up still
            // follows.
            if (!now || *now != *before) {
                break;
            }
            clock.sleep(rowsLeavePoll.inSeconds());
        }
    } else {
        clock.sleep(rowsLeavePause.inSeconds());
    }
    // The archive has already happened, so a cancellation at this point drops the step up and
    // still reports success.
    if (isCancelled()) {
        return archived;
    }
    if (context != CommandContext::messageList && !focusMessageList(pid, true).succeeded) {
        return archived;
    }
    // The step up is best effort: the archive is what the Command reports.
    postKey(upArrow, SyntheticKeys::arrowKeyFlags, pid);
    return archived;
}

// Posts the arrow if Mail is the frontmost application and focus is inside `list`. It does not
// take focus itself: the step comes after a Command has acted, and by then the user may have moved
// on to another window or field.
bool ListNavigation::step(AfterArchiveMove move, const AXElement& list, std::int32_t pid) const {
    const std::optional<platform::RunningApplication> front = services_.workspace.frontmostApplication();
    if (!front || front->pid != pid || !focusIsInside(list, pid)) {
        return false;
    }
    return postKey(move == AfterArchiveMove::down ? downArrow : upArrow, SyntheticKeys::arrowKeyFlags, pid);
}

bool ListNavigation::select(int row, const AXElement& list, std::int32_t pid) const {
    const std::optional<platform::RunningApplication> front = services_.workspace.frontmostApplication();
    if (!front || front->pid != pid || !focusIsInside(list, pid)) {
        return false;
    }
    platform::Accessibility& ax = services_.ax;
    ax.setMessagingTimeout(list, readTimeout.inSecondsFloat());
    const std::optional<AXElement> rowElement = AX::elementAt(ax, row, list, "AXRows");
    if (!rowElement) {
        return false;
    }
    // The array holds a single row, so it replaces the whole selection instead of adding to it.
    if (ax.setAttributeValue(list, "AXSelectedRows", platform::AXValue::Array{*rowElement}) !=
        platform::AXErrorCode::success) {
        return false;
    }
    ax.setMessagingTimeout(*rowElement, readTimeout.inSecondsFloat());
    // Scrolling is an extra: its answer is not looked at, and true tells the caller that the row
    // was selected.
    ax.performAction(*rowElement, "AXScrollToVisible");
    return true;
}

// Reads Mail's menu tree within a 2 s budget and groups it into sections for the success value.
// Without a tree the answer is `notResponding`, not an empty list of shortcuts.
ActionResult ListNavigation::mailShortcuts(std::int32_t pid, const IsCancelled& isCancelled) const {
    const std::optional<std::vector<MailMenuNode>> menus = MailMenuBar::readTree(
        services_.ax, services_.clock, pid, readTimeout, shortcutsBudget,
        MailMenuBar::TreeReading{.keepsAllTitles = true, .shortcutSubmenusOnly = true}, isCancelled);
    if (!menus) {
        return ActionResult::notResponding();
    }
    return ActionResult::succeeds(CommandSuccess::mailShortcuts(MailShortcuts::sections(*menus)));
}

std::optional<platform::AXRect> ListNavigation::focusedWindowAXFrame(std::int32_t pid) const {
    platform::Accessibility& ax = services_.ax;
    const std::optional<platform::AXElement> window = focusedWindow(pid);
    if (!window) {
        return std::nullopt;
    }
    ax.setMessagingTimeout(*window, readTimeout.inSecondsFloat());
    try {
        const AXAttributes frame = AX::attributes(ax, *window, {"AXPosition", "AXSize"});
        // An attribute Mail did not supply is missing from the map, so the lookup turns it into an
        // empty value and the frame is refused as a whole, never half filled.
        const auto valueOf = [&frame](const std::string& name) -> std::optional<platform::AXValue> {
            const auto found = frame.values.find(name);
            return found == frame.values.end() ? std::nullopt
                                               : std::optional<platform::AXValue>(found->second);
        };
        const std::optional<platform::AXPoint> origin = AX::point(valueOf("AXPosition"));
        const std::optional<platform::AXSize> size = AX::size(valueOf("AXSize"));
        if (!origin || !size) {
            return std::nullopt;
        }
        return platform::AXRect{*origin, *size};
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

std::optional<platform::AXRect>
ListNavigation::cocoaFrame(const platform::AXRect& frame, const std::vector<platform::ScreenFrame>& screens) {
    if (screens.empty()) {
        return std::nullopt;
    }
    const platform::ScreenFrame& primary = screens.front();
    const double top = primary.y + primary.height;
    // Both the axis and the reference corner change, so the height is subtracted too. On a primary
    // screen at y 0 and 900 high, a window at y 100 and 300 high gets 900 - 100 - 300 = 500 as its
    // bottom edge. The x value and the size stay as they are.
    return platform::AXRect{{frame.origin.x, top - frame.origin.y - frame.size.height}, frame.size};
}

} // namespace kestrova
