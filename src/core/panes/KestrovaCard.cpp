/*
 * Condenses two flags and an optional self-check report into the texts and the status of one card.
 * Everything is computed in the constructor, so a change in any input needs a new card.
 */
#include "core/panes/KestrovaCard.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

namespace kestrova {

// Inside the parentheses and in the body, selfCheck is the parameter, not the member of the same
// name.
KestrovaCard::KestrovaCard(bool isEnabled, bool accessibilityTrusted,
                           const std::optional<SelfCheckReport>& selfCheck, const EffectiveKeymap& keymap)
    : mode(isEnabled ? "On" : "Paused"), accessibility(accessibilityTrusted ? "Allowed" : "Not allowed"),
      selfCheck(selfCheck ? selfCheck->summary() : std::string(notCheckedYet)),
      unavailableCommands(selfCheck ? selfCheck->details(keymap) : std::vector<std::string>{}) {
    // The order sets the priority: without Accessibility and paused, the status is
    // needsAccessibility although mode still says "Paused".
    if (!accessibilityTrusted) {
        status = Status::needsAccessibility;
        statusLine = "Kestrova needs Accessibility";
    } else if (!isEnabled) {
        status = Status::off;
        statusLine = "Paused";
    } else if (selfCheck && !selfCheck->disabled.empty()) {
        // Without a report this test is false, so an unchecked card shows as on.
        status = Status::commandsUnavailable;
        statusLine = selfCheck->summary();
    } else {
        status = Status::on;
        statusLine = "On";
    }
}

std::string KestrovaCard::menuBarIconNote(const EffectiveKeymap& keymap) {
    return "When the icon is hidden, open Kestrova again from Applications, or press " +
           keymap.chord(ChordAction::commandPalette).label() +
           " in Mail and choose Kestrova Settings…, to come back here.";
}

} // namespace kestrova
