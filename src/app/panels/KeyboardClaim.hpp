#pragma once

// Whether a key that reaches a window of the program's own is the person's for it, and for whom.
// A compositor may leave the keyboard with a window after a click on another program ended a
// grabbing popup of it (the status menu), while it shows that program focused: what is typed there
// then reaches this window. So once a grabbing popup ends by anything but the person's input here,
// keys act nowhere until a window of the program's own has the keyboard anew, by a click into it or
// the compositor's word. A key reaches a panel that takes its window's keys only while that window
// holds the keyboard.

namespace kestrova {

enum class KeyDestination {
    /// The window the key reached, as typed there.
    window,
    /// The panel tied to that window, which takes its keys.
    panel,
    /// No one: the key was meant for another program.
    nowhere,
};

/// Where a key press arrived.
struct KeyArrival {
    /// Whether the window it reached holds the keyboard, as the compositor last said.
    bool windowHoldsKeyboard = true;
    /// Whether a panel showing over that window takes its keys.
    bool panelTakesWindowsKeys = false;
};

class KeyboardClaim {
public:
    KeyDestination destination(const KeyArrival& arrival) const;

    /// A popup that grabbed the keyboard was hidden; `duringOwnInput` when that came of a key or a
    /// click in one of the program's windows (a pick, Escape, a click beside it).
    void grabbingPopupEnded(bool duringOwnInput);
    /// The person pressed the pointer in a window of the program's own.
    void pressedInOwnWindow();
    /// The compositor gave a window of the program's own the keyboard.
    void keyboardEntered();

private:
    /// Whether the keyboard may have gone to another program without this one being told.
    bool mayBeElsewhere_ = false;
};

} // namespace kestrova
