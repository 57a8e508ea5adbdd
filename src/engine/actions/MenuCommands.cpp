/*
 * Presses items of Mail's menus through a MailPort and turns each outcome into an ActionResult. A
 * command passes its selection probe, the loading of Mail's titles if it needs them, and the item
 * lookup before anything is pressed. The item's current title then decides between a plain press,
 * a toggle, Send and a mark, and a mark may take two presses. Undo and Reply Later are built from
 * the same lookups and presses. Once a first press has changed Mail, later failures in a sequence
 * are marked partial, so that callers can tell them from failures that changed nothing.
 */
#include "engine/actions/MenuCommands.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/commands/MarkPlanner.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MenuToggle.hpp"
#include "core/settings/KestrovaSettings.hpp"

#include <utility>

namespace kestrova::MenuCommands {

namespace {

/// How long each further Undo waits for Mail to enable Undo again.
constexpr Duration undoReadyWait = Duration::seconds(0.6);
// Twelve of these waits fill the 0.6 seconds, so a disabled Undo is looked up about a dozen times
// at most.
constexpr Duration undoPollInterval = Duration::seconds(0.05);
/// The time from before the rows were read within which the second mark press must be made.
constexpr Duration secondPressCap = Duration::seconds(5.0);

ActionResult fails(FailureReason reason) {
    return ActionResult::fails(reason);
}

// For failures after Mail was already changed: the `true` marks the result partial, and the toast
// tells the user what was left half done.
ActionResult partialFailure(FailureReason reason, FailureToast toast) {
    return ActionResult::fails(reason, std::nullopt, true, std::move(toast));
}

/// The Send item shows Send, toggles show a known state, and only an item Mail calls enabled is
/// pressed; a plain item whose state Mail does not report is pressed all the same.
bool isEnabled(const MenuItem& item) {
    return item.enabled == true;
}

ActionResult plainPress(const MenuItem& item, MailPort& mail) {
    // Only a reported false stops the press; compare isEnabled, for which an unknown state is not
    // enough.
    if (item.enabled == false) {
        return fails(FailureReason::menuItemDisabled);
    }
    return result(mail.press(item.node));
}

// Uses the state of another menu item as a sign that something is selected. An empty return means
// the command may go on, either because it has no probe or because the probe item is enabled.
std::optional<ActionResult> probeFailure(Command command, MailPort& mail) {
    const std::optional<MailMenuItemSpec>& probe = spec(command).selectionProbe;
    if (!probe) {
        return std::nullopt;
    }
    LookUp lookup = lookUp(*probe, mail);
    if (const auto* box = std::get_if<ActionFailure>(&lookup)) {
        return box->result;
    }
    // A probe whose state is unknown counts as nothing selected.
    if (isEnabled(std::get<MenuItem>(lookup))) {
        return std::nullopt;
    }
    return fails(FailureReason::nothingSelected);
}

// Handles a mark whose menu item currently shows the opposite title. Unless the selected rows show
// that the mark is done already, it presses the opposite first, waits for the item to change to
// the wanted title, and presses it again. Mail is then changed twice, which is why success reports
// two Undo steps.
ActionResult markFromCounterpart(Command command, const std::shared_ptr<MailNode>& counterpart,
                                 const MailMenuItemSpec& itemSpec, MailString own, const MailStrings& strings,
                                 MailPort& mail, const IsCancelled& isCancelled) {
    // Taken before the rows are read, so reading counts against the cap: if it takes 2 seconds, 3
    // of the 5 are left for the second press.
    const AbsoluteTime start = mail.clock().now();
    const std::optional<bool> stopAt = MarkPlanner::mixingRowIsUnread(command);
    // The row read is passed as a callback, so the planner decides whether it is made at all.
    const MarkPlan plan =
        MarkPlanner::plan(command, false, true, [&mail, stopAt] { return mail.selectedRowsUnread(stopAt); });
    if (const auto* failed = std::get_if<MarkPlan::Fail>(&plan.value)) {
        return fails(failed->reason);
    }
    // The plan asks for the wanted item directly, but the menu is showing its counterpart, so
    // there is no such item to press.
    if (std::holds_alternative<MarkPlan::PressExpected>(plan.value)) {
        return fails(FailureReason::menuItemMissing);
    }
    if (std::holds_alternative<MarkPlan::AlreadyDone>(plan.value)) {
        return ActionResult::succeeds(CommandSuccess::alreadyDone());
    }
    // The last point where cancelling leaves Mail unchanged; from the next press on, cancelling
    // gives a partial failure.
    if (isCancelled()) {
        return fails(FailureReason::cancelled);
    }
    // If this press fails, its result is returned as it is, not as partial.
    const ActionResult first = result(mail.press(counterpart));
    if (!first.succeeded) {
        return first;
    }

    using Attempt = MarkPlanner::PollAttempt<std::shared_ptr<MailNode>, ActionResult>;
    const auto notReadyToast = FailureToast::secondPressNotReady();
    // One poll of the menu. Cancellation or a failed lookup stops the polling, an enabled item
    // with the wanted title ends it with a node to press, and anything else, a missing item
    // included, means trying again.
    auto attempt = [&]() -> Attempt {
        if (isCancelled()) {
            return Attempt::stop(partialFailure(FailureReason::cancelledAfterFirstPress, notReadyToast));
        }
        // Looked up afresh on each poll, because the title and state from before the first press
        // no longer hold.
        MenuItemLookup lookup = mail.menuItem(itemSpec);
        if (const auto* failed = std::get_if<MenuItemLookup::Failed>(&lookup.value)) {
            return Attempt::stop(partialFailure(failed->reason, notReadyToast));
        }
        if (auto* found = std::get_if<MenuItemLookup::Found>(&lookup.value)) {
            // Both tests are needed: an enabled item that still shows the counterpart title would
            // repeat the first press instead of making the wanted mark.
            if (isEnabled(found->item) && strings.matches(found->item.title, own)) {
                return Attempt::ready(found->item.node);
            }
        }
        return Attempt::notReady();
    };
    ActionClock& clock = mail.clock();
    // The poller works in plain seconds, so the deadline, the current time and the sleep are all
    // converted to the same scale.
    auto outcome = MarkPlanner::pollSecondPress(
        (start + secondPressCap).secondsSince2001, [&clock] { return clock.now().secondsSince2001; },
        [&clock](double seconds) { clock.sleep(Duration::seconds(seconds)); }, attempt);
    using Outcome = decltype(outcome);
    if (auto* ready = std::get_if<Outcome::IsReady>(&outcome.value)) {
        // Asked again because a cancel may arrive between the last poll and the press.
        if (isCancelled()) {
            return partialFailure(FailureReason::cancelledAfterFirstPress, notReadyToast);
        }
        ActionResult second = result(mail.press(ready->value));
        if (!second.succeeded) {
            // The counterpart press changed Mail: one Undo takes it back.
            second.failure->partial = true;
            second.failure->toast = notReadyToast;
            second.undoSteps = 1;
            return second;
        }
        // One step for the counterpart press and one for this one; QuickFiling adds this number to
        // its own Undo count.
        second.undoSteps = 2;
        return second;
    }
    if (auto* stopped = std::get_if<Outcome::Stopped>(&outcome.value)) {
        return std::move(stopped->value);
    }
    // Neither ready nor stopped: the deadline passed before the item showed the wanted title.
    return partialFailure(FailureReason::secondPressNotReady, notReadyToast);
}

ActionResult pressMark(Command command, const MenuItem& item, const MailMenuItemSpec& itemSpec,
                       const MailStrings& strings, MailPort& mail, bool rowsReadable,
                       const IsCancelled& isCancelled) {
    // Dereferenced without a check, so the command must have mark titles; pressWithStrings tests
    // that before it calls.
    const MarkTitles titles = *spec(command).markTitles;
    // The item already offers the wanted mark, so a single press does it.
    if (strings.matches(item.title, titles.own)) {
        return plainPress(item, mail);
    }
    if (!strings.matches(item.title, titles.counterpart)) {
        return fails(FailureReason::unrecognizedMenuTitle);
    }
    // Comes before the rowsReadable test, so that a disabled counterpart is reported as a failure
    // and not as a mark already done.
    if (!isEnabled(item)) {
        return fails(FailureReason::menuItemDisabled);
    }
    // Without readable rows the title is the only evidence: an enabled counterpart is taken to
    // mean that the mark is set already, and nothing is pressed.
    if (!rowsReadable) {
        return ActionResult::succeeds(CommandSuccess::alreadyDone());
    }
    return markFromCounterpart(command, item.node, itemSpec, titles.own, strings, mail, isCancelled);
}

// Picks the kind of press from the command's spec. Marks are tested first, then toggles, then
// Send; a command that is none of these gets a plain press although its titles were loaded.
ActionResult pressWithStrings(Command command, const MenuItem& item, const MailMenuItemSpec& itemSpec,
                              const MailStrings& strings, MailPort& mail, bool rowsReadable,
                              const IsCancelled& isCancelled) {
    const CommandSpec& commandSpec = spec(command);
    if (commandSpec.markTitles) {
        return pressMark(command, item, itemSpec, strings, mail, rowsReadable, isCancelled);
    }
    if (!commandSpec.toggleTitles.empty()) {
        // Chosen from the title as it stands before the press, since that title says what the
        // press is about to do. It is also what the success reports.
        const std::optional<MenuToggleTitle> chosen =
            MenuToggle::choose(commandSpec.toggleTitles, item.title, strings);
        if (!chosen) {
            return fails(FailureReason::unrecognizedMenuTitle);
        }
        if (!isEnabled(item)) {
            return fails(FailureReason::menuItemDisabled);
        }
        const PressOutcome outcome = mail.press(item.node);
        if (outcome != PressOutcome::pressed) {
            return result(outcome);
        }
        return ActionResult::succeeds(CommandSuccess::toggled(*chosen));
    }
    if (command == Command::send) {
        // The title is checked before the state, so an item that shows something other than Send
        // is refused even when it is enabled.
        if (!strings.matches(item.title, MailString::send)) {
            return fails(FailureReason::notSend);
        }
        if (!isEnabled(item)) {
            return fails(FailureReason::menuItemDisabled);
        }
        return result(mail.press(item.node));
    }
    return plainPress(item, mail);
}

/// Presses Undo once Mail enables it. Mail turns Undo off for a moment after each change and
/// after each Undo, so an Undo that comes quickly after either waits for it rather than fail.
ActionResult undoWhenEnabled(MailPort& mail, const IsCancelled& isCancelled) {
    ActionClock& clock = mail.clock();
    const AbsoluteTime deadline = clock.now() + undoReadyWait;
    while (true) {
        ActionResult pressed = pressMenuCommand(Command::undo, mail, true, isCancelled);
        // Only a disabled item is worth waiting for; success and every other failure return at
        // once.
        if (pressed.succeeded || pressed.failure->reason != FailureReason::menuItemDisabled) {
            return pressed;
        }
        clock.sleep(undoPollInterval);
        // Returns the last disabled result when time has run out, without one more try after the
        // final sleep.
        if (!(clock.now() < deadline)) {
            return pressed;
        }
        if (isCancelled()) {
            // Not partial, because this point is reached only while no Undo has been pressed.
            return fails(FailureReason::cancelled);
        }
    }
}

} // namespace

ActionResult result(PressOutcome outcome) {
    switch (outcome) {
    case PressOutcome::pressed:
        return ActionResult::ok();
    case PressOutcome::notResponding:
        return ActionResult::notResponding();
    case PressOutcome::failed:
        // Leaves the switch for the shared failure below, which also catches a value outside the
        // listed cases.
        break;
    }
    return fails(FailureReason::menuPressFailed);
}

// Reduces three lookup outcomes to two: a found item is moved out, while a failed lookup and a
// missing item both become a finished failure. Only the missing item carries its identifier in the
// result.
LookUp lookUp(const MailMenuItemSpec& spec, MailPort& mail) {
    MenuItemLookup lookup = mail.menuItem(spec);
    if (auto* found = std::get_if<MenuItemLookup::Found>(&lookup.value)) {
        return std::move(found->item);
    }
    if (const auto* failed = std::get_if<MenuItemLookup::Failed>(&lookup.value)) {
        return ActionFailure{fails(failed->reason)};
    }
    return ActionFailure{ActionResult::fails(FailureReason::menuItemMissing, spec.identifier)};
}

ActionResult pressEnabled(const MailMenuItemSpec& spec, MailPort& mail) {
    LookUp lookup = lookUp(spec, mail);
    if (const auto* box = std::get_if<ActionFailure>(&lookup)) {
        return box->result;
    }
    const MenuItem& item = std::get<MenuItem>(lookup);
    if (item.enabled == false) {
        return ActionResult::fails(FailureReason::menuItemDisabled, spec.identifier);
    }
    return result(mail.press(item.node));
}

// The order of the checks decides which failure is reported. With nothing selected, for instance,
// the probe answers before the language or the item itself is looked at.
ActionResult pressMenuCommand(Command command, MailPort& mail, bool rowsReadable,
                              const IsCancelled& isCancelled) {
    const CommandSpec& commandSpec = spec(command);
    if (!commandSpec.menuItem) {
        return fails(FailureReason::noMenuItem);
    }
    if (std::optional<ActionResult> probe = probeFailure(command, mail)) {
        return *probe;
    }
    std::optional<MailStrings> strings;
    // Titles are fetched only for commands that depend on them; the others go to plainPress and
    // their item's title is not checked.
    if (needsMailLanguage(command)) {
        strings = mail.strings();
        if (!strings) {
            return fails(FailureReason::mailLanguageUnknown);
        }
    }
    LookUp lookup = lookUp(*commandSpec.menuItem, mail);
    if (const auto* box = std::get_if<ActionFailure>(&lookup)) {
        return box->result;
    }
    // Refers into `lookup`, which therefore has to stay alive and unchanged until the press is
    // done.
    const MenuItem& item = std::get<MenuItem>(lookup);
    if (!strings) {
        return plainPress(item, mail);
    }
    return pressWithStrings(command, item, *commandSpec.menuItem, *strings, mail, rowsReadable, isCancelled);
}

// The first press goes through the full command path and its failure is returned unchanged, as
// nothing was undone yet. Later presses look the item up directly, and their failures are partial.
ActionResult undo(int times, MailPort& mail, const IsCancelled& isCancelled) {
    const ActionResult first = undoWhenEnabled(mail, isCancelled);
    if (!first.succeeded) {
        return first;
    }
    const std::optional<MailMenuItemSpec>& undoItem = spec(Command::undo).menuItem;
    if (!undoItem) {
        return first;
    }
    const auto partialToast = FailureToast::undoPartial();
    ActionClock& clock = mail.clock();
    // Starts at 1 because one press is already made: `times` of 3 gives two more, and 1, 0 or a
    // negative number gives none.
    for (int press = 1; press < times; ++press) {
        // Each further press gets its own 0.6 seconds; time left over from one is not carried to
        // the next.
        const AbsoluteTime deadline = clock.now() + undoReadyWait;
        if (isCancelled()) {
            return partialFailure(FailureReason::cancelledAfterFirstPress, partialToast);
        }
        std::shared_ptr<MailNode> node;
        while (true) {
            MenuItemLookup lookup = mail.menuItem(*undoItem);
            // A failed lookup is handled like a disabled item here: it is retried until the
            // deadline and then reported as menuItemDisabled.
            if (auto* found = std::get_if<MenuItemLookup::Found>(&lookup.value);
                found && isEnabled(found->item)) {
                node = found->item.node;
                break;
            }
            clock.sleep(undoPollInterval);
            if (!(clock.now() < deadline)) {
                return partialFailure(FailureReason::menuItemDisabled, partialToast);
            }
            if (isCancelled()) {
                return partialFailure(FailureReason::cancelledAfterFirstPress, partialToast);
            }
        }
        const ActionResult pressed = result(mail.press(node));
        if (!pressed.succeeded) {
            return partialFailure(pressed.failure->reason, partialToast);
        }
    }
    return first;
}

// Two changes in a row, flag and then archive. A failure up to and including the flag press is
// returned as it is; after that the messages are flagged, so cancelling or a failed archive is
// partial.
ActionResult replyLater(MailPort& mail, const KestrovaSettings& settings, const IsCancelled& isCancelled) {
    if (std::optional<ActionResult> probe = probeFailure(Command::replyLater, mail)) {
        return *probe;
    }
    const ActionResult flagged = pressEnabled(menuItem(settings.replyLaterFlag), mail);
    if (!flagged.succeeded) {
        return flagged;
    }
    if (!settings.replyLaterArchives) {
        return ActionResult::succeeds(CommandSuccess::setAside(false));
    }
    const auto notArchived = FailureToast::setAsideNotArchived();
    if (isCancelled()) {
        return partialFailure(FailureReason::cancelledAfterFirstPress, notArchived);
    }
    const ActionResult archived = pressMenuCommand(Command::archive, mail, true, isCancelled);
    if (archived.succeeded) {
        return ActionResult::succeeds(CommandSuccess::setAside(true));
    }
    // Built anew instead of passing the archive's failure on, so that it is partial with the
    // set-aside toast whatever the archive reported. A missing reason or identifier is filled in
    // with menuPressFailed and the archive item's identifier.
    return ActionResult::fails(archived.failure ? archived.failure->reason : FailureReason::menuPressFailed,
                               archived.failure && archived.failure->menuIdentifier
                                   ? archived.failure->menuIdentifier
                                   : std::optional<std::string>(MailMenuIdentifier::archive),
                               true, notArchived);
}

} // namespace kestrova::MenuCommands
