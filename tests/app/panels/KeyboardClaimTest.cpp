/*
 * Drives a KeyboardClaim through short histories of popup endings, presses and keyboard entries,
 * then asks it where a key should go. The claim remembers one thing between calls: whether the
 * compositor ended a grabbing popup without the window having regained the keyboard since. The
 * answer combines that memory with the facts passed along with the key, and either one alone can
 * send the key nowhere. Each table row starts from a fresh claim, so rows don't affect one
 * another.
 */
#include "app/panels/KeyboardClaim.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kestrova {
namespace {

// Calls written as data, so that a table row can hold a whole sequence. The two popup endings are
// the same method called with true and with false.
enum class ClaimStep { popupEndedByOwnInput, popupEndedOtherwise, pressedInOwnWindow, keyboardEntered };

// The switch has no default, which lets a compiler warn when a new step is left unhandled.
void apply(KeyboardClaim& claim, ClaimStep step) {
    switch (step) {
    case ClaimStep::popupEndedByOwnInput:
        claim.grabbingPopupEnded(true);
        break;
    case ClaimStep::popupEndedOtherwise:
        claim.grabbingPopupEnded(false);
        break;
    case ClaimStep::pressedInOwnWindow:
        claim.pressedInOwnWindow();
        break;
    case ClaimStep::keyboardEntered:
        claim.keyboardEntered();
        break;
    }
}

TEST(KeyboardClaim, ActsOnAKeyOnlyWhileItsWindowHoldsTheKeyboard) {
    static const struct {
        const char* name;
        // Order matters: an ending by the compositor followed by a press gives the window its keys
        // again, while the same ending followed by an own ending doesn't.
        std::vector<ClaimStep> steps;
        KeyDestination destination;
    } cases[] = {
        {"at first", {}, KeyDestination::window},
        {"after a pick or Escape ended the popup", {ClaimStep::popupEndedByOwnInput}, KeyDestination::window},
        // A click on another program ended it: the compositor may still send that program's keys here.
        {"after the compositor ended the popup", {ClaimStep::popupEndedOtherwise}, KeyDestination::nowhere},
        {"after a click back into the window",
         {ClaimStep::popupEndedOtherwise, ClaimStep::pressedInOwnWindow},
         KeyDestination::window},
        {"after the compositor gave the keyboard back",
         {ClaimStep::popupEndedOtherwise, ClaimStep::keyboardEntered},
         KeyDestination::window},
        {"after the compositor ended a second popup since the click",
         {ClaimStep::popupEndedOtherwise, ClaimStep::pressedInOwnWindow, ClaimStep::popupEndedOtherwise},
         KeyDestination::nowhere},
        {"after an own ending that followed the compositor's",
         {ClaimStep::popupEndedOtherwise, ClaimStep::popupEndedByOwnInput},
         KeyDestination::nowhere},
    };
    for (const auto& c : cases) {
        KeyboardClaim claim;
        for (const ClaimStep step : c.steps) {
            apply(claim, step);
        }
        // An empty arrival has to mean that the window holds the keyboard and no panel takes its
        // keys, or the row without steps couldn't yield window.
        EXPECT_EQ(claim.destination({}), c.destination) << c.name;
    }
}

TEST(KeyboardClaim, GivesAPanelTheKeysOfItsWindowOnlyWhileThatWindowHoldsTheKeyboard) {
    static const struct {
        KeyArrival arrival;
        KeyDestination destination;
    } cases[] = {
        {{.windowHoldsKeyboard = true, .panelTakesWindowsKeys = true}, KeyDestination::panel},
        {{.windowHoldsKeyboard = true, .panelTakesWindowsKeys = false}, KeyDestination::window},
        // The compositor took the keyboard from the window, yet a key reached it.
        {{.windowHoldsKeyboard = false, .panelTakesWindowsKeys = true}, KeyDestination::nowhere},
        {{.windowHoldsKeyboard = false, .panelTakesWindowsKeys = false}, KeyDestination::nowhere},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyboardClaim().destination(c.arrival), c.destination)
            << c.arrival.windowHoldsKeyboard << c.arrival.panelTakesWindowsKeys;
    }
    // The remembered ending outranks the arrival: the same facts gave panel in the first row
    // above, on a claim with no history.
    KeyboardClaim claim;
    claim.grabbingPopupEnded(false);
    EXPECT_EQ(claim.destination({.windowHoldsKeyboard = true, .panelTakesWindowsKeys = true}),
              KeyDestination::nowhere);
}

} // namespace
} // namespace kestrova
