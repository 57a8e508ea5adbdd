/*
 * Brings a mailbox up in Mail by driving Mail's interface through accessibility calls. A go-to for
 * a fixed mailbox takes its title in Mail's language, presses the favourite submenu item with that
 * title, and falls back to selecting the sidebar row when the submenu offers nothing to press.
 * Archive and Reply Later instead hand MailboxSource a step callback that is asked where to go
 * next, under a time span and a step limit. Archive first reads the mailbox labels of the selected
 * messages and passes them to that callback. Failures found along the way come back as an
 * ActionResult with a reason.
 */
#include "engine/actions/MailboxGoTo.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/GoToArchive.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailTitle.hpp"
#include "core/mail/MailboxSidebar.hpp"
#include "core/mail/ReplyLater.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXSearch.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/actions/ListNavigation.hpp"
#include "engine/actions/MenuCommands.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "engine/mail/MailPort.hpp"
#include "engine/mail/MailSidebar.hpp"
#include "engine/mail/MailboxSource.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestrova {

using platform::AXElement;

namespace {

// Taken from ListNavigation so that reads made here and there wait equally long.
constexpr Duration goToReadTimeout = ListNavigation::readTimeout;
/// After a go-to, focus goes to the shown list in at most this many attempts, this far apart.
constexpr int listFocusAttempts = 4;
// Four attempts have three waits between them, so the waits add up to at most 0.3 seconds.
constexpr Duration listFocusRetry = Duration::seconds(0.1);
/// Sidebar walks toward Archive and Reply Later.
constexpr Duration sidebarWalkSpan = Duration::seconds(3.0);
// Reply Later uses this limit as it stands; Archive adds one step for each entry in its chosen
// mailbox name.
constexpr int sidebarWalkSteps = 8;
/// Reading the selected rows' mailbox labels.
constexpr Duration labelsSpan = Duration::seconds(1.0);
// The least time one row's label search is given, even when the shared second is nearly used up.
constexpr Duration labelRowFloor = Duration::seconds(0.01);
// This limit and the two below apply to each row's search separately, not to the selection as a
// whole.
constexpr std::size_t labelMaxElements = 3000;
constexpr int labelMaxDepth = 4;
constexpr int labelMaxChildren = 200;

ActionResult goToFailure(FailureReason reason) {
    return ActionResult::fails(reason);
}

/// A sidebar walk's result as a go-to's result.
ActionResult walkResult(const MailboxSource::Result& walk) {
    if (walk.succeeded) {
        return ActionResult::ok();
    }
    // A failed walk that gives no reason is reported as sidebarNotFound, so the result has a
    // reason either way.
    return goToFailure(walk.failure.value_or(FailureReason::sidebarNotFound));
}

MailMenuItemSpec favoriteMailboxItem() {
    return MailMenuItemSpec(MailMenuIdentifier::goToFavoriteMailbox, MailMenuIdentifier::mailboxMenu);
}

} // namespace

MailboxGoTo::MailboxGoTo(Services services) : services_(std::move(services)) {}

// Tries the menu first and the sidebar second. Cancellation is looked at once, after the mailbox
// was chosen, so a cancelled go-to that already succeeded still reports success and just skips the
// focus step.
ActionResult MailboxGoTo::goTo(Command command, std::int32_t pid, MailPort& mail,
                               const IsCancelled& isCancelled) const {
    // A command without a go-to mailbox in its spec ends here, before Mail is asked for anything.
    const std::optional<MailString> mailbox = spec(command).goToMailbox;
    if (!mailbox) {
        return goToFailure(FailureReason::noMenuItem);
    }
    const std::optional<MailStrings> strings = mail.strings();
    if (!strings) {
        return goToFailure(FailureReason::mailLanguageUnknown);
    }
    // The same localized title is matched against the submenu's items and, failing that, the
    // sidebar's rows.
    const std::optional<std::string> name = (*strings)[*mailbox];
    if (!name) {
        return goToFailure(FailureReason::mailStringMissing);
    }
    platform::Accessibility& ax = services_.ax;
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(ax, services_.clock, favoriteMailboxItem(), services_.navigation.application(pid),
                          goToReadTimeout, AbsoluteTime::never());
    // A failed lookup ends the go-to, whereas a lookup that is neither Failed nor Found leaves
    // `pressed` empty and goes on to the sidebar.
    if (const auto* failed = std::get_if<MailMenuBar::Failed>(&lookup)) {
        return goToFailure(failed->reason);
    }
    std::optional<ActionResult> pressed;
    if (const auto* found = std::get_if<MailMenuBar::Found>(&lookup)) {
        pressed = pressFavorite(found->element, *name);
    }
    // An empty `pressed` means nothing was pressed. A press that was tried and failed holds a
    // result, so it is returned as it is and the sidebar is not tried after it.
    const ActionResult result = pressed ? *pressed : selectSidebarRow(*name, pid);
    if (!result.succeeded || isCancelled()) {
        return result;
    }
    focusShownList(pid);
    return result;
}

std::optional<ActionResult> MailboxGoTo::pressFavorite(const AXElement& favorites,
                                                       const std::string& name) const {
    platform::Accessibility& ax = services_.ax;
    const std::optional<std::vector<MailMenuBar::SubmenuItem>> items =
        MailMenuBar::submenuItems(ax, services_.clock, favorites, goToReadTimeout);
    // An unreadable submenu and an empty one are treated alike: the caller turns to the sidebar.
    if (!items || items->empty()) {
        return std::nullopt;
    }
    // One entry per item, with untitled items kept as empty entries, so that the index found in
    // `titles` is also the right index into `items`.
    std::vector<std::optional<std::string>> titles;
    titles.reserve(items->size());
    std::transform(items->begin(), items->end(), std::back_inserter(titles),
                   [](const MailMenuBar::SubmenuItem& item) { return item.title; });
    const std::optional<std::size_t> index = MailLayout::sidebarRow(name, titles);
    if (!index) {
        return std::nullopt;
    }
    const AXElement& item = (*items)[*index].item;
    // Three states: on, off, or empty when the attribute is absent or could not be read.
    std::optional<bool> enabled;
    try {
        enabled = AX::attributes(ax, item, {"AXEnabled"}).boolean("AXEnabled");
    } catch (const AXFailure&) {
        // Unknown: Mail did not say the item is off, so it is pressed.
    }
    // An empty optional does not equal false, so an unknown state passes this test and the item is
    // pressed.
    if (enabled == false) {
        return std::nullopt;
    }
    // The press gets its own timeout, which has to be set on the element before the action is
    // sent.
    ax.setMessagingTimeout(item, AXTimings::pressTimeout.inSecondsFloat());
    const platform::AXError code = ax.performAction(item, "AXPress");
    if (code == platform::AXErrorCode::success) {
        return MenuCommands::result(PressOutcome::pressed);
    }
    // cannotComplete is the accessibility error for messaging that did not go through, so it is
    // told apart from a press that Mail refused.
    return MenuCommands::result(code == platform::AXErrorCode::cannotComplete ? PressOutcome::notResponding
                                                                              : PressOutcome::failed);
}

// The newly shown list may not take focus at once, hence the retries. Nothing is returned: if all
// attempts fail, the go-to still counts as done.
void MailboxGoTo::focusShownList(std::int32_t pid) const {
    for (int attempt = 0; attempt < listFocusAttempts; ++attempt) {
        // The first attempt runs without a wait, and no wait follows the last one.
        if (attempt > 0) {
            services_.clock.sleep(listFocusRetry.inSeconds());
        }
        if (services_.navigation.focusMessageList(pid, false).succeeded) {
            return;
        }
    }
}

ActionResult MailboxGoTo::selectSidebarRow(const std::string& name, std::int32_t pid) const {
    platform::Accessibility& ax = services_.ax;
    const MailSidebar::Found found =
        MailSidebar::find(ax, services_.clock, pid, MailSidebar::Caller::namedGoTo, AbsoluteTime::never());
    // A hidden sidebar has its own reason; any other result without an outline becomes
    // sidebarNotFound below.
    if (std::holds_alternative<MailSidebar::Found::Hidden>(found.value)) {
        return goToFailure(FailureReason::sidebarHidden);
    }
    const auto* outline = std::get_if<MailSidebar::Found::Outline>(&found.value);
    if (!outline) {
        return goToFailure(FailureReason::sidebarNotFound);
    }
    const std::optional<MailSidebar::Rows> rows = MailSidebar::rows(
        ax, services_.clock, outline->outline, AbsoluteTime::never(), MailSidebar::Caller::namedGoTo);
    if (!rows) {
        return goToFailure(FailureReason::sidebarUnreadable);
    }
    // The row is chosen from the row descriptions, and its index is then used on `elements`, so
    // both vectors must stay in the same order and of the same length.
    const std::optional<std::size_t> row = MailboxSidebar::stepSelecting(name, rows->rows).selectedRow();
    if (!row) {
        return goToFailure(FailureReason::mailboxNotFound);
    }
    if (!MailSidebar::select(ax, rows->elements[*row], outline->outline,
                             MailSidebar::SelectStyle::outlineFirst)) {
        return goToFailure(FailureReason::sidebarRowNotSelected);
    }
    return ActionResult::ok();
}

// Needs both Mail's language and the archive names from it before it reads the selection or moves
// anything in the sidebar.
ActionResult MailboxGoTo::goToArchive(std::int32_t pid, MailPort& mail,
                                      const std::optional<std::vector<std::string>>& chosen,
                                      const IsCancelled& isCancelled) const {
    const std::optional<MailStrings> strings = mail.strings();
    if (!strings) {
        return goToFailure(FailureReason::mailLanguageUnknown);
    }
    const std::optional<GoToArchive::Names> names = GoToArchive::Names::from(*strings);
    if (!names) {
        return goToFailure(FailureReason::mailStringMissing);
    }
    // Read once before the walk; each step then gets the same labels, whatever the walk does to
    // the shown list.
    const std::vector<std::optional<std::string>> labels = selectionAccountLabels(pid);
    // A chosen mailbox of two entries gives 8 + 2 = 10 steps; without one the limit stays at 8.
    const int maxSteps = sidebarWalkSteps + static_cast<int>(chosen ? chosen->size() : 0);
    const GoToArchive::Names namesFound = *names;
    // The span starts here, after the labels were read, so a slow label read takes nothing from
    // the walk's 3 seconds. The callback holds references to locals of this method and must not be
    // kept after the call returns.
    const MailboxSource::Result walk =
        MailboxSource::goTo(services_.ax, services_.clock, pid, services_.focus,
                            services_.clock.now() + sidebarWalkSpan, maxSteps, isCancelled,
                            [&labels, &namesFound, &chosen](const std::vector<MailboxSidebarRow>& rows,
                                                            const std::set<std::size_t>& skip) {
                                return GoToArchive::step(rows, labels, namesFound, chosen, skip);
                            });
    // Only a mailbox that was not found gets the Archive message; other failures keep the reason
    // the walk gave.
    if (!walk.succeeded && walk.failure == FailureReason::mailboxNotFound) {
        return ActionResult::fails(FailureReason::noArchiveMailbox, std::nullopt, false,
                                   FailureToast::noArchiveMailbox());
    }
    return walkResult(walk);
}

// An empty vector means that no list or no selected rows could be read. Otherwise there is one
// entry per row read, up to selectionLabelCap rows, in the order of the rows.
std::vector<std::optional<std::string>> MailboxGoTo::selectionAccountLabels(std::int32_t pid) const {
    const std::optional<AXElement> list = services_.navigation.messageList(pid, true);
    if (!list) {
        return {};
    }
    platform::Accessibility& ax = services_.ax;
    ax.setMessagingTimeout(*list, goToReadTimeout.inSecondsFloat());
    std::vector<AXElement> rows;
    try {
        rows = AX::elements(ax, *list, "AXSelectedRows", static_cast<int>(GoToArchive::selectionLabelCap));
    } catch (const AXFailure&) {
        return {};
    }
    // Set after the rows were fetched, so the second covers the label reads alone.
    const AbsoluteTime deadline = services_.clock.now() + labelsSpan;
    std::vector<std::optional<std::string>> labels;
    labels.reserve(rows.size());
    for (const AXElement& row : rows) {
        // Rows reached after the deadline get an empty entry without a read, which keeps the
        // entries lined up with the rows.
        labels.push_back(services_.clock.now() > deadline ? std::nullopt : accountLabel(row, deadline));
    }
    return labels;
}

std::optional<std::string> MailboxGoTo::accountLabel(const AXElement& row,
                                                     AbsoluteTime sharedDeadline) const {
    platform::Accessibility& ax = services_.ax;
    const AbsoluteTime start = services_.clock.now();
    // With 0.002 seconds left of the shared time, a row still gets 0.01. The floor also covers a
    // deadline that passed between the caller's check and this one.
    const AbsoluteTime deadline = start + std::max(sharedDeadline.since(start), labelRowFloor);
    const AX::SearchLimits limits{
        .budget = AXBudget{deadline, goToReadTimeout, AXTimings::callFloor,
                           [this] { return services_.clock.now(); }},
        .maxElements = labelMaxElements,
        .maxDepth = labelMaxDepth,
        .maxChildren = labelMaxChildren,
        .attributes = {"AXRole", "AXIdentifier"},
    };
    const std::optional<AXElement> label =
        AX::find(ax, row, limits, [](const AXElement&, int depth, const AXAttributes& facts) {
            // Depth 0 is ruled out, so the label has to be found below the level where the search
            // starts.
            return depth >= 1 && facts.string("AXIdentifier") == GoToArchive::accountLabelIdentifier
                       ? AX::SearchStep::found
                       : AX::SearchStep::descend;
        });
    if (!label) {
        return std::nullopt;
    }
    ax.setMessagingTimeout(*label, goToReadTimeout.inSecondsFloat());
    try {
        const std::optional<platform::AXValue> value = AX::attribute(ax, *label, "AXValue");
        // A value that is not a string gives a null pointer here and so counts as no label.
        const std::string* text = value ? value->as<std::string>() : nullptr;
        return text ? std::optional<std::string>(*text) : std::nullopt;
    } catch (const AXFailure&) {
        // A failed read of the value costs this row its label and lets the remaining rows be read.
        return std::nullopt;
    }
}

ActionResult MailboxGoTo::goToReplyLater(FlagColor color, std::int32_t pid, MailPort& mail,
                                         const IsCancelled& isCancelled) const {
    const std::optional<MailStrings> strings = mail.strings();
    if (!strings) {
        return goToFailure(FailureReason::mailLanguageUnknown);
    }
    const std::optional<std::string> flagged = (*strings)[MailString::flagged];
    if (!flagged) {
        return goToFailure(FailureReason::mailStringMissing);
    }
    // The menu item is looked up for its title, not to be pressed: that title is the colour's name
    // as Mail shows it.
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(services_.ax, services_.clock, menuItem(color),
                          services_.navigation.application(pid), goToReadTimeout, AbsoluteTime::never());
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    // A failed or empty lookup does not end the go-to; the step callback is then called without a
    // colour name.
    const std::optional<std::string> colorName = found ? found->title : std::nullopt;
    const std::string flaggedName = *flagged;
    const MailboxSource::Result walk =
        MailboxSource::goTo(services_.ax, services_.clock, pid, services_.focus,
                            services_.clock.now() + sidebarWalkSpan, sidebarWalkSteps, isCancelled,
                            [&flaggedName, &colorName](const std::vector<MailboxSidebarRow>& rows,
                                                       const std::set<std::size_t>& skip) {
                                return ReplyLater::step(rows, flaggedName, colorName, skip);
                            });
    return walkResult(walk);
}

} // namespace kestrova
