/*
 * Turns what Mail shows into picker content or a failure, and the outcome of acting on a pick into
 * a PickResult. load chooses the reads a picker kind needs; loaded, goToLoaded and snoozeLoaded
 * then map what came back without touching Mail themselves. The acted overloads and timedOut do
 * the same for a finished or overdue action, and matches tells which picks belong to which kind.
 * Nothing is kept between calls: what a function knows comes in through its arguments and the
 * ports.
 */
#include "engine/pickers/PickerWork.hpp"

#include "core/feedback/FailureReasonSpec.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailboxSidebar.hpp"
#include "engine/mail/MailSidebar.hpp"

#include <limits>
#include <string>

namespace kestrova::PickerWork {
namespace {

// Lets the search for the sidebar run with no time limit set here; only the reading of its rows is
// bounded, by sidebarRowsSpan.
constexpr AbsoluteTime noDeadline = AbsoluteTime::never();

PickerLoad failure(FailureReason reason, std::optional<FailureToast> toast = std::nullopt,
                   std::optional<std::string> menuIdentifier = std::nullopt) {
    return PickerLoad::fail(CommandFailure{
        .reason = reason, .menuIdentifier = std::move(menuIdentifier), .toast = std::move(toast)});
}

PickResult failed(FailureReason reason, std::optional<FailureToast> toast = std::nullopt) {
    return PickResult{.failure = CommandFailure{.reason = reason, .toast = std::move(toast)}};
}

PickResult succeeded(CommandSuccess success) {
    return PickResult{.succeeded = true, .success = std::move(success)};
}

// goTo gets the Move to item as well, since only copyTo is singled out.
MailMenuItemSpec menuItem(MailboxPickerMode mode) {
    return mode == MailboxPickerMode::copyTo ? MailboxList::copyToMenuItem() : MailboxList::moveToMenuItem();
}

// The go-to list and the palette pass false for stopIfDisabled, because they want the mailboxes
// even of a disabled item. The move and copy pickers pass true, as a disabled item ends them in a
// failure anyway.
MailboxSource::MenuRead readMenu(const Ports& ports, std::int32_t pid, MailboxPickerMode mode,
                                 bool stopIfDisabled) {
    return MailboxSource::readMenuTree(ports.ax, ports.clock, pid, menuItem(mode), stopIfDisabled);
}

/// The sidebar's rows; none when it is hidden, missing or unreadable.
std::vector<MailboxSidebarRow> sidebarRows(const Ports& ports, std::int32_t pid) {
    using MailSidebar::Caller;
    const MailSidebar::Found found =
        MailSidebar::find(ports.ax, ports.clock, pid, Caller::mailboxList, noDeadline);
    const auto* outline = std::get_if<MailSidebar::Found::Outline>(&found.value);
    if (!outline) {
        return {};
    }
    // Counted from the end of the search, so a slow search takes nothing from the time for the
    // rows.
    const AbsoluteTime deadline = ports.clock.now() + sidebarRowsSpan;
    std::optional<MailSidebar::Rows> rows =
        MailSidebar::rows(ports.ax, ports.clock, outline->outline, deadline, Caller::mailboxList);
    return rows ? std::move(rows->rows) : std::vector<MailboxSidebarRow>{};
}

PickerLoad goToLoad(const Ports& ports, std::int32_t pid) {
    const MailboxSource::MenuRead menu = readMenu(ports, pid, MailboxPickerMode::moveTo, false);
    return goToLoaded(menu, sidebarRows(ports, pid));
}

/// The palette's move and copy rows: the enabled mailboxes of a Move to item that is not disabled.
std::vector<MailboxEntry> fileEntries(const MailboxSource::MenuRead& menu) {
    const auto* read = std::get_if<MailboxSource::MenuRead::Read>(&menu.value);
    if (!read || read->enabled == false) {
        return {};
    }
    return MailboxList::entries(read->nodes, false);
}

// Reads the menu once for both lists. The palette is offered even when both come out empty, so a
// Mail that does not answer gives shorter lists, not a failure.
PickerLoad paletteLoad(const Ports& ports, std::int32_t pid) {
    const MailboxSource::MenuRead menu = readMenu(ports, pid, MailboxPickerMode::moveTo, false);
    const PickerLoad goTo = goToLoaded(menu, sidebarRows(ports, pid));
    std::vector<MailboxEntry> goToEntries;
    // A go-to failure is dropped here and just leaves that list empty.
    if (const auto* offer = goTo.as<PickerLoad::Offer>()) {
        if (const auto* mailboxes = offer->content.as<PickerContent::Mailboxes>()) {
            goToEntries = mailboxes->entries;
        }
    }
    return PickerLoad::offer(PickerContent::palette(std::move(goToEntries), fileEntries(menu)));
}

} // namespace

PickerLoad load(const PickerKind& kind, std::int32_t pid, const Ports& ports) {
    if (const auto* mailbox = kind.as<PickerKind::Mailbox>()) {
        if (mailbox->mode == MailboxPickerMode::goTo) {
            return goToLoad(ports, pid);
        }
        return loaded(readMenu(ports, pid, mailbox->mode, true), mailbox->mode);
    }
    if (kind.as<PickerKind::Snooze>()) {
        return snoozeLoaded(SnoozeDialog::availability(ports.ax, ports.clock, ports.strings, pid));
    }
    if (kind.as<PickerKind::Palette>()) {
        return paletteLoad(ports, pid);
    }
    // What is left is the snippets kind, whose content needs no read of Mail.
    return PickerLoad::offer(PickerContent::snippets());
}

// The order of the checks decides which failure is reported. A disabled item is tested before its
// entries, so that it gives nothingSelected with a toast and not noMailboxes.
PickerLoad loaded(const MailboxSource::MenuRead& read, MailboxPickerMode mode) {
    if (std::holds_alternative<MailboxSource::MenuRead::MenuItemMissing>(read.value)) {
        return failure(FailureReason::menuItemMissing, std::nullopt, menuItem(mode).identifier);
    }
    const auto* menu = std::get_if<MailboxSource::MenuRead::Read>(&read.value);
    if (!menu) {
        return failure(FailureReason::mailNotResponding, FailureToast::mailDidNotRespond());
    }
    if (menu->enabled == false) {
        return failure(FailureReason::nothingSelected, FailureToast::selectMessageFirst());
    }
    std::vector<MailboxEntry> entries = MailboxList::entries(menu->nodes, false);
    if (entries.empty()) {
        return failure(FailureReason::noMailboxes);
    }
    return PickerLoad::offer(PickerContent::mailboxes(std::move(entries)));
}

// A menu that could not be read is no failure by itself: with no menu and three sidebar rows, the
// merge gets an empty list and those three rows. Only an empty merge gives noMailboxes. A disabled
// Move to item still counts, unlike in loaded and fileEntries.
PickerLoad goToLoaded(const MailboxSource::MenuRead& menu, const std::vector<MailboxSidebarRow>& sidebar) {
    const auto* read = std::get_if<MailboxSource::MenuRead::Read>(&menu.value);
    const std::vector<MailboxEntry> menuEntries =
        read ? MailboxList::entries(read->nodes, true) : std::vector<MailboxEntry>{};
    std::vector<MailboxEntry> list = MailboxSidebar::goToEntries(menuEntries, sidebar);
    if (list.empty()) {
        return failure(FailureReason::noMailboxes);
    }
    return PickerLoad::offer(PickerContent::mailboxes(std::move(list)));
}

PickerLoad snoozeLoaded(SnoozeDialog::Availability availability) {
    using SnoozeDialog::Availability;
    switch (availability) {
    case Availability::available:
        return PickerLoad::offer(PickerContent::snooze());
    case Availability::itemDisabled:
        return failure(FailureReason::nothingSelected, FailureToast::selectMessageFirst());
    case Availability::itemMissing:
        return failure(FailureReason::menuItemMissing, std::nullopt,
                       std::string(MailMenuIdentifier::remindMeLater));
    case Availability::stringsMissing:
        return failure(FailureReason::mailLanguageUnknown);
    // Leaves the switch for the return below it, which also answers for a value outside the named
    // cases.
    case Availability::notResponding:
        break;
    }
    return failure(FailureReason::mailNotResponding, FailureToast::mailDidNotRespond());
}

bool matches(const Pick& pick, const PickerKind& kind) {
    if (const auto* mailbox = pick.as<Pick::Mailbox>()) {
        const auto* mailboxKind = kind.as<PickerKind::Mailbox>();
        // The palette takes a mailbox pick of any mode, a mailbox picker only its own: a copyTo
        // pick fits the palette and a copyTo picker, but not a moveTo one.
        return kind.as<PickerKind::Palette>() || (mailboxKind && mailboxKind->mode == mailbox->mode);
    }
    if (pick.as<Pick::Snooze>()) {
        return kind.as<PickerKind::Snooze>() != nullptr;
    }
    if (pick.as<Pick::ChosenCommand>()) {
        return kind.as<PickerKind::Palette>() != nullptr;
    }
    return kind.as<PickerKind::Snippets>() != nullptr;
}

PickResult acted(const MailboxSource::Result& result, MailboxPickerMode mode, const MailboxEntry& entry) {
    if (result.succeeded) {
        switch (mode) {
        case MailboxPickerMode::moveTo:
            return succeeded(CommandSuccess::moved(entry));
        case MailboxPickerMode::copyTo:
            return succeeded(CommandSuccess::copied(entry));
        case MailboxPickerMode::goTo:
            break;
        }
        return succeeded(CommandSuccess::wentTo(entry));
    }
    // A failure that carries no reason counts as a failed menu press.
    const FailureReason reason = result.failure.value_or(FailureReason::menuPressFailed);
    // A go-to that fails with no reason gives menuPressFailed and the cantGoTo toast; a moveTo
    // gives the same reason with no toast.
    const bool namesMailbox = mode == MailboxPickerMode::goTo && reason != FailureReason::timedOut;
    return failed(reason, namesMailbox ? std::optional(FailureToast::cantGoTo(entry)) : std::nullopt);
}

PickResult acted(const SnoozeDialog::Outcome& outcome, std::optional<double> target) {
    using Outcome = SnoozeDialog::Outcome;
    if (outcome.as<Outcome::Scheduled>()) {
        // Without a target the date was left to the user, so even a Scheduled outcome is reported
        // as an opened sheet.
        return succeeded(target ? CommandSuccess::snoozed(*target) : CommandSuccess::remindMeSheetOpened());
    }
    if (outcome.as<Outcome::SheetOpened>()) {
        return succeeded(CommandSuccess::remindMeSheetOpened());
    }
    if (const auto* leftOpen = outcome.as<Outcome::LeftOpen>()) {
        return failed(leftOpen->reason, FailureToast::finishInMail());
    }
    // Failed must be the one alternative left here, as the pointer is used unchecked; a new kind
    // of outcome needs its own branch above.
    const FailureReason reason = outcome.as<Outcome::Failed>()->reason;
    return failed(reason, spec(reason).toast);
}

PickResult timedOut(const Pick& pick) {
    const auto* snooze = pick.as<Pick::Snooze>();
    // A snooze with no date, like the other picks, times out without a toast.
    const bool dateInMailsSheet = snooze && snooze->target;
    return failed(FailureReason::timedOut,
                  dateInMailsSheet ? std::optional(FailureToast::finishInMail()) : std::nullopt);
}

} // namespace kestrova::PickerWork
