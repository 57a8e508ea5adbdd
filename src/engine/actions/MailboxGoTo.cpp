#include "core/commands/CommandSpec.hpp"
#include "core/filing/QuickFileReport.hpp"
#include "core/mail/GoToArchive.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailTitle.hpp"
#include "core/mail/MailboxSidebar.hpp"
#include "core/mail/ReplyLater.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXSearch.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "engine/mail/MailSidebar.hpp"
#include "engine/mail/MailboxSource.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestrova {

using platform::AXElement;

namespace {

constexpr double noDeadline = std::numeric_limits<double>::infinity();
/// After a go-to, focus goes to the shown list in at most this many attempts, this far apart.
constexpr int listFocusAttempts = 4;
constexpr double listFocusRetry = 0.1;
constexpr double freshListBudget = 1.0;
/// Sidebar walks toward Archive and Reply Later.
constexpr double sidebarWalkSpan = 3.0;
constexpr int sidebarWalkSteps = 8;
/// Reading the selected rows' mailbox labels.
constexpr double labelsSpan = 1.0;
constexpr double labelRowFloor = 0.01;
constexpr std::size_t labelMaxElements = 3000;
constexpr int labelMaxDepth = 4;
constexpr int labelMaxChildren = 200;
/// Filing's Move or Copy: time to open the menu and press the mailbox.
constexpr double fileSpan = 2.5;

double seconds(const platform::Clock& clock) {
    return clock.now().secondsSince2001;
}

ActionResult fails(FailureReason reason) {
    return ActionResult::fails(reason);
}

/// A sidebar walk's result as a go-to's result.
ActionResult walkResult(const MailboxSource::Result& walk) {
    if (walk.succeeded) {
        return ActionResult::ok();
    }
    return fails(walk.failure.value_or(FailureReason::sidebarNotFound));
}

MailMenuItemSpec favoriteMailboxItem() {
    return MailMenuItemSpec(MailMenuIdentifier::goToFavoriteMailbox, MailMenuIdentifier::mailboxMenu);
}

} // namespace

ActionResult MailActions::goTo(Command command, std::int32_t pid, MailPort& mail,
                               const IsCancelled& isCancelled) const {
    const std::optional<MailString> mailbox = spec(command).goToMailbox;
    if (!mailbox) {
        return fails(FailureReason::noMenuItem);
    }
    const std::optional<MailStrings> strings = mail.strings();
    if (!strings) {
        return fails(FailureReason::mailLanguageUnknown);
    }
    const std::optional<std::string> name = (*strings)[*mailbox];
    if (!name) {
        return fails(FailureReason::mailStringMissing);
    }
    platform::Accessibility& ax = services_.access.ax;
    const MailMenuBar::Lookup lookup = MailMenuBar::find(ax, services_.access.clock, favoriteMailboxItem(),
                                                         application(pid), readTimeout, noDeadline);
    if (const auto* failed = std::get_if<MailMenuBar::Failed>(&lookup)) {
        return fails(failed->reason);
    }
    std::optional<ActionResult> pressed;
    if (const auto* found = std::get_if<MailMenuBar::Found>(&lookup)) {
        pressed = pressFavorite(found->element, *name);
    }
    const ActionResult result = pressed ? *pressed : selectSidebarRow(*name, pid);
    if (!result.succeeded || isCancelled()) {
        return result;
    }
    focusShownList(pid);
    return result;
}

std::optional<ActionResult> MailActions::pressFavorite(const AXElement& favorites,
                                                       const std::string& name) const {
    platform::Accessibility& ax = services_.access.ax;
    const std::optional<std::vector<MailMenuBar::SubmenuItem>> items =
        MailMenuBar::submenuItems(ax, services_.access.clock, favorites, readTimeout);
    if (!items || items->empty()) {
        return std::nullopt;
    }
    std::vector<std::optional<std::string>> titles;
    titles.reserve(items->size());
    std::transform(items->begin(), items->end(), std::back_inserter(titles),
                   [](const MailMenuBar::SubmenuItem& item) { return item.title; });
    const std::optional<std::size_t> index = MailLayout::sidebarRow(name, titles);
    if (!index) {
        return std::nullopt;
    }
    const AXElement& item = (*items)[*index].item;
    std::optional<bool> enabled;
    try {
        enabled = AX::attributes(ax, item, {"AXEnabled"}).boolean("AXEnabled");
    } catch (const AXFailure&) {
        // Unknown: Mail did not say the item is off, so it is pressed.
    }
    if (enabled == false) {
        return std::nullopt;
    }
    ax.setMessagingTimeout(item, AXTimings::pressTimeout.inSecondsFloat());
    const platform::AXError code = ax.performAction(item, "AXPress");
    if (code == platform::AXErrorCode::success) {
        return result(PressOutcome::pressed);
    }
    return result(code == platform::AXErrorCode::cannotComplete ? PressOutcome::notResponding
                                                                : PressOutcome::failed);
}

void MailActions::focusShownList(std::int32_t pid) const {
    platform::Accessibility& ax = services_.access.ax;
    for (int attempt = 0; attempt < listFocusAttempts; ++attempt) {
        if (attempt > 0) {
            services_.access.clock.sleep(listFocusRetry);
        }
        const std::optional<AXElement> window = focusedWindow(pid);
        if (!window) {
            continue;
        }
        const MailFocus::ListSearch search =
            services_.focus.messageListSearch(*window, readTimeout, false, freshListBudget);
        const auto* found = std::get_if<MailFocus::Found>(&search);
        if (!found) {
            continue;
        }
        ax.setMessagingTimeout(found->list, readTimeout);
        if (ax.setAttributeValue(found->list, "AXFocused", true) == platform::AXErrorCode::success) {
            return;
        }
    }
}

ActionResult MailActions::selectSidebarRow(const std::string& name, std::int32_t pid) const {
    platform::Accessibility& ax = services_.access.ax;
    const MailSidebar::Found found =
        MailSidebar::find(ax, services_.access.clock, pid, MailSidebar::Caller::namedGoTo, noDeadline);
    if (std::holds_alternative<MailSidebar::Found::Hidden>(found.value)) {
        return fails(FailureReason::sidebarHidden);
    }
    const auto* outline = std::get_if<MailSidebar::Found::Outline>(&found.value);
    if (!outline) {
        return fails(FailureReason::sidebarNotFound);
    }
    const std::optional<MailSidebar::Rows> rows = MailSidebar::rows(
        ax, services_.access.clock, outline->outline, noDeadline, MailSidebar::Caller::namedGoTo);
    if (!rows) {
        return fails(FailureReason::sidebarUnreadable);
    }
    const std::optional<std::size_t> row = MailboxSidebar::stepSelecting(name, rows->rows).selectedRow();
    if (!row) {
        return fails(FailureReason::mailboxNotFound);
    }
    if (!MailSidebar::select(ax, rows->elements[*row], outline->outline,
                             MailSidebar::SelectStyle::outlineFirst)) {
        return fails(FailureReason::sidebarRowNotSelected);
    }
    return ActionResult::ok();
}

ActionResult MailActions::goToArchive(std::int32_t pid, MailPort& mail,
                                      const std::optional<std::vector<std::string>>& chosen,
                                      const IsCancelled& isCancelled) const {
    const std::optional<MailStrings> strings = mail.strings();
    if (!strings) {
        return fails(FailureReason::mailLanguageUnknown);
    }
    const std::optional<GoToArchive::Names> names = GoToArchive::Names::from(*strings);
    if (!names) {
        return fails(FailureReason::mailStringMissing);
    }
    const std::vector<std::optional<std::string>> labels = selectionAccountLabels(pid);
    const int maxSteps = sidebarWalkSteps + static_cast<int>(chosen ? chosen->size() : 0);
    const GoToArchive::Names namesFound = *names;
    const MailboxSource::Result walk =
        MailboxSource::goTo(services_.access.ax, services_.access.clock, pid, services_.focus,
                            seconds(services_.access.clock) + sidebarWalkSpan, maxSteps, isCancelled,
                            [&labels, &namesFound, &chosen](const std::vector<MailboxSidebarRow>& rows,
                                                            const std::set<std::size_t>& skip) {
                                return GoToArchive::step(rows, labels, namesFound, chosen, skip);
                            });
    if (!walk.succeeded && walk.failure == FailureReason::mailboxNotFound) {
        return ActionResult::fails(FailureReason::noArchiveMailbox, std::nullopt, false,
                                   FailureToast::noArchiveMailbox());
    }
    return walkResult(walk);
}

std::vector<std::optional<std::string>> MailActions::selectionAccountLabels(std::int32_t pid) const {
    const std::optional<AXElement> list = messageList(pid, true);
    if (!list) {
        return {};
    }
    platform::Accessibility& ax = services_.access.ax;
    ax.setMessagingTimeout(*list, readTimeout);
    std::vector<AXElement> rows;
    try {
        rows = AX::elements(ax, *list, "AXSelectedRows", static_cast<int>(GoToArchive::selectionLabelCap));
    } catch (const AXFailure&) {
        return {};
    }
    const double deadline = seconds(services_.access.clock) + labelsSpan;
    std::vector<std::optional<std::string>> labels;
    labels.reserve(rows.size());
    for (const AXElement& row : rows) {
        labels.push_back(seconds(services_.access.clock) > deadline ? std::nullopt
                                                                    : accountLabel(row, deadline));
    }
    return labels;
}

std::optional<std::string> MailActions::accountLabel(const AXElement& row, double sharedDeadline) const {
    platform::Accessibility& ax = services_.access.ax;
    const double start = seconds(services_.access.clock);
    const double deadline = start + std::max(sharedDeadline - start, labelRowFloor);
    const AX::SearchLimits limits{
        .budget = AXBudget{deadline, readTimeout, AXTimings::callFloor.inSeconds(),
                           [this] { return seconds(services_.access.clock); }},
        .maxElements = labelMaxElements,
        .maxDepth = labelMaxDepth,
        .maxChildren = labelMaxChildren,
        .attributes = {"AXRole", "AXIdentifier"},
    };
    const std::optional<AXElement> label =
        AX::find(ax, row, limits, [](const AXElement&, int depth, const AXAttributes& facts) {
            return depth >= 1 && facts.string("AXIdentifier") == GoToArchive::accountLabelIdentifier
                       ? AX::SearchStep::found
                       : AX::SearchStep::descend;
        });
    if (!label) {
        return std::nullopt;
    }
    ax.setMessagingTimeout(*label, readTimeout);
    try {
        const std::optional<platform::AXValue> value = AX::attribute(ax, *label, "AXValue");
        const std::string* text = value ? value->as<std::string>() : nullptr;
        return text ? std::optional<std::string>(*text) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

ActionResult MailActions::goToReplyLater(FlagColor color, std::int32_t pid, MailPort& mail,
                                         const IsCancelled& isCancelled) const {
    const std::optional<MailStrings> strings = mail.strings();
    if (!strings) {
        return fails(FailureReason::mailLanguageUnknown);
    }
    const std::optional<std::string> flagged = (*strings)[MailString::flagged];
    if (!flagged) {
        return fails(FailureReason::mailStringMissing);
    }
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(services_.access.ax, services_.access.clock, menuItem(color), application(pid),
                          readTimeout, noDeadline);
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    const std::optional<std::string> colorName = found ? found->title : std::nullopt;
    const std::string flaggedName = *flagged;
    const MailboxSource::Result walk =
        MailboxSource::goTo(services_.access.ax, services_.access.clock, pid, services_.focus,
                            seconds(services_.access.clock) + sidebarWalkSpan, sidebarWalkSteps, isCancelled,
                            [&flaggedName, &colorName](const std::vector<MailboxSidebarRow>& rows,
                                                       const std::set<std::size_t>& skip) {
                                return ReplyLater::step(rows, flaggedName, colorName, skip);
                            });
    return walkResult(walk);
}

MailActions::MailboxCheck MailActions::findMailbox(const QuickFile& quickFile, MailPort& mail) {
    LookUp lookup = lookUp(menuItem(quickFile.mode), mail);
    if (auto* box = std::get_if<ActionResultBox>(&lookup)) {
        return std::move(*box);
    }
    const MenuItem& item = std::get<MenuItem>(lookup);
    if (item.enabled != true) {
        return ActionResultBox{ActionResult::fails(FailureReason::nothingSelected, std::nullopt, false,
                                                   FailureToast::selectMessageFirst())};
    }
    const MailboxLookup mailbox = mail.mailbox(item.node, quickFile.mailbox, true);
    if (std::holds_alternative<MailboxLookup::Unresolved>(mailbox.value)) {
        return ActionResultBox{ActionResult::notResponding()};
    }
    if (std::holds_alternative<MailboxLookup::NotFound>(mailbox.value)) {
        const QuickFileReport report{.mailbox = quickFile.mailboxName(), .mode = quickFile.mode};
        return ActionResultBox{ActionResult::fails(FailureReason::mailboxNotFound, std::nullopt, false,
                                                   FailureToast::quickFileMailboxMissing(report))};
    }
    // Mail disables the mailbox that already holds the selection; an unknown state is no such sign.
    return std::get<MailboxLookup::Found>(mailbox.value).enabled != false;
}

ActionResult MailActions::file(const QuickFile& quickFile, MailPort& mail, bool rowsReadable,
                               const IsCancelled& isCancelled) const {
    const std::string name = quickFile.mailboxName();
    const MailboxCheck check = findMailbox(quickFile, mail);
    if (const auto* box = std::get_if<ActionResultBox>(&check)) {
        return box->result;
    }
    if (!std::get<bool>(check)) {
        return ActionResult::succeeds(
            CommandSuccess::alreadyFiled(QuickFileReport{.mailbox = name, .mode = quickFile.mode}));
    }
    int undoPresses = 0;
    bool read = false;
    // Each failure after the first change says what was done, and how many Undo presses take it back.
    const auto notFiled = [&](FailureReason reason, std::optional<std::string> menuIdentifier, int presses) {
        ActionResult failed = ActionResult::fails(
            reason, std::move(menuIdentifier), presses > 0,
            FailureToast::quickFileNotFiled(QuickFileReport{
                .mailbox = name, .mode = quickFile.mode, .flagged = quickFile.flag, .read = read}));
        failed.undoSteps = presses;
        return failed;
    };
    if (quickFile.flag) {
        const ActionResult flagged = pressEnabled(menuItem(*quickFile.flag), mail);
        if (!flagged.succeeded) {
            return flagged;
        }
        undoPresses = 1;
    }
    if (quickFile.marksRead) {
        if (isCancelled()) {
            return notFiled(FailureReason::cancelledAfterFirstPress, std::nullopt, undoPresses);
        }
        const ActionResult marked = pressMenuCommand(Command::markRead, mail, rowsReadable, isCancelled);
        if (!marked.succeeded) {
            const CommandFailure& failure = *marked.failure;
            return notFiled(failure.reason, failure.menuIdentifier, undoPresses + (failure.partial ? 1 : 0));
        }
        if (!marked.success.as<CommandSuccess::AlreadyDone>()) {
            undoPresses += marked.undoSteps.value_or(1);
        }
        read = true;
    }
    if (isCancelled()) {
        return notFiled(FailureReason::cancelledAfterFirstPress, std::nullopt, undoPresses);
    }
    const MailboxEntry entry(quickFile.mailbox, {});
    const MailboxSource::Result moved =
        mail.pressMailbox(entry, menuItem(quickFile.mode), mail.clock().now() + fileSpan);
    if (!moved.succeeded) {
        return notFiled(moved.failure.value_or(FailureReason::menuPressFailed), std::nullopt, undoPresses);
    }
    return ActionResult::succeeds(
        CommandSuccess::quickFiled(QuickFileReport{
            .mailbox = name, .mode = quickFile.mode, .flagged = quickFile.flag, .read = read}),
        undoPresses + 1);
}

} // namespace kestrova
