/*
 * Builds a Command's record from named fields and answers questions about it. The free predicates
 * look the record up through `spec` and test one field, so behaviour changes by editing the record
 * and not these functions. Whether messages leave the list runs from the effect's variant through
 * `mailChange` to `leaves`, which brings in the user's settings.
 */
#include "core/commands/CommandSpec.hpp"

#include <utility>

namespace kestrova {

namespace {
std::vector<MailMenuItemSpec>
defaultRequiredMenuItems(const std::optional<MailMenuItemSpec>& menuItem,
                         const std::optional<MailMenuItemSpec>& selectionProbe) {
    std::vector<MailMenuItemSpec> items;
    // The menu item comes first and the probe second, with absent ones skipped: `toggleFlag` gets
    // its flag item and then the move item, `reply` just its own item.
    for (const auto& item : {menuItem, selectionProbe}) {
        if (item) {
            items.push_back(*item);
        }
    }
    return items;
}
} // namespace

bool leaves(MailChange::Removal removal, const EffectSettings& settings) {
    switch (removal) {
    case MailChange::Removal::stays:
        return false;
    case MailChange::Removal::leaves:
        return true;
    case MailChange::Removal::leavesIfReplyLaterArchives:
        return settings.replyLaterArchives;
    case MailChange::Removal::leavesIfQuickFileMoves:
        return settings.quickFileMoves;
    }
    // Reached only by a value outside the enumeration, which counts as staying.
    return false;
}

std::optional<MailChange> SelectionEffect::mailChange() const {
    if (const auto* changesMail = std::get_if<ChangesMail>(&value)) {
        return changesMail->change;
    }
    return std::nullopt;
}

// Members are initialised in declaration order, so `menuItem` and `selectionProbe` are already set
// when the default list reads them; the same-named fields have been moved from by then. Moving
// `requiredMenuItems` above either in the class would break this. A list given explicitly, even an
// empty one, replaces the default.
CommandSpec::CommandSpec(Fields fields)
    : effect(std::move(fields.effect)), focusMove(fields.focusMove), isKeyOptional(fields.isKeyOptional),
      menuItem(std::move(fields.menuItem)), successToast(std::move(fields.successToast)),
      failureToast(std::move(fields.failureToast)), chordAction(fields.chordAction), route(fields.route),
      goToMailbox(fields.goToMailbox), selectionProbe(std::move(fields.selectionProbe)),
      requiredMenuItems(fields.requiredMenuItems ? std::move(*fields.requiredMenuItems)
                                                 : defaultRequiredMenuItems(menuItem, selectionProbe)),
      mailStrings(std::move(fields.mailStrings)), markTitles(fields.markTitles),
      titleStates(std::move(fields.titleStates)), toggleTitles(std::move(fields.toggleTitles)),
      mixingRowIsUnread(fields.mixingRowIsUnread),
      secondPressNotReadyToast(std::move(fields.secondPressNotReadyToast)),
      alreadyDoneToast(std::move(fields.alreadyDoneToast)), inMessageWindow(fields.inMessageWindow) {}

bool CommandSpec::answersSelection() const {
    const auto* opensWindow = std::get_if<SelectionEffect::OpensWindow>(&effect.value);
    return opensWindow != nullptr && opensWindow->answersSelection;
}

bool CommandSpec::takesSelectionOutOfList(const EffectSettings& settings) const {
    const auto change = effect.mailChange();
    // An effect that does not change mail has no change, so the answer is false before the
    // settings are looked at.
    return change && leaves(change->removal, settings);
}

bool CommandSpec::appliesAfterArchive(const EffectSettings& settings) const {
    // The first test proves that a change exists, so the dereference after it is valid. `archive`
    // passes both tests, while `archiveThenPrevious` fails the second because it selects the next
    // row itself.
    return takesSelectionOutOfList(settings) &&
           effect.mailChange()->selectsNext == MailChange::SelectsNext::mail;
}

bool repeats(Command command) {
    return spec(command).effect.is<SelectionEffect::MovesSelection>();
}

bool movesFocus(Command command) {
    return spec(command).focusMove.has_value();
}

bool showsToast(Command command) {
    return spec(command).successToast.has_value();
}

bool opensMailboxPicker(Command command) {
    return spec(command).route == CommandRoute::mailboxPicker;
}

bool opensSnoozePicker(Command command) {
    return spec(command).route == CommandRoute::snoozePicker;
}

bool needsMailLanguage(Command command) {
    // For example `markRead` lists two strings and needs the language, while `archive` lists none.
    return !spec(command).mailStrings.empty();
}

bool allows(CommandContext context, Command command) {
    return context != CommandContext::messageWindow || spec(command).inMessageWindow;
}

} // namespace kestrova
