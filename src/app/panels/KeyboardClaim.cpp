/*
 * Answers for each key from one remembered doubt about the keyboard, which outweighs what the
 * arrival itself says.
 */
#include "app/panels/KeyboardClaim.hpp"

namespace kestrova {

KeyDestination KeyboardClaim::destination(const KeyArrival& arrival) const {
    if (mayBeElsewhere_ || !arrival.windowHoldsKeyboard) {
        return KeyDestination::nowhere;
    }
    return arrival.panelTakesWindowsKeys ? KeyDestination::panel : KeyDestination::window;
}

void KeyboardClaim::grabbingPopupEnded(bool duringOwnInput) {
    // A popup ended by input here raises no doubt, but does not clear an earlier one either.
    if (!duringOwnInput) {
        mayBeElsewhere_ = true;
    }
}

void KeyboardClaim::pressedInOwnWindow() {
    mayBeElsewhere_ = false;
}

void KeyboardClaim::keyboardEntered() {
    mayBeElsewhere_ = false;
}

} // namespace kestrova
