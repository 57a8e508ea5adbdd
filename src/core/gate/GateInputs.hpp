#pragma once

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/mail/ComposeWindowFacts.hpp"
#include "core/mail/FocusSnapshot.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

/// What the key gate knows about one key event, built by the engine for each key-down. The facts
/// that cost a round trip to Mail are functions: the gate calls each only on the routes whose
/// decision needs it, and never caches an answer, so each must answer a second call alike.
/// A function left unset answers as if the fact were unknown.
struct GateInputs {
    /// Kestrova's keys are switched on.
    bool isEnabled = false;
    bool mailIsFrontmost = false;
    /// Some application has secure keyboard entry on (a password field).
    bool secureInputActive = false;
    /// Seconds since the event was made; nothing when unknown.
    std::optional<double> eventAge{};
    /// One of Kestrova's pickers is on screen.
    bool pickerPresented = false;
    /// A picker's choice is being carried out in Mail.
    bool pickerActing = false;
    bool helpVisible = false;
    /// The Slow Keys acceptance delay in seconds; 0 when Slow Keys is off.
    double slowKeysDelay = 0;
    bool voiceOverRunning = false;
    /// The keymap in force. Shared, never copied per key: a waiting prefix keeps the one of its key.
    std::shared_ptr<const EffectiveKeymap> keymap{};
    /// The layout the key was read on, which decides how its chords are pressed; valid for this
    /// key-down only. Unset: chords match exactly.
    const LayoutFallback* layout = nullptr;

    /// The application owning the system's keyboard focus is Mail (not a Kestrova panel, not
    /// another application).
    std::function<bool()> mailOwnsKeyboardFocus{};
    /// Mail's focused window is no longer the one the last focus-moving Command started from.
    std::function<bool()> focusedWindowChangedSinceCommand{};
    /// Mail's focused element; nothing when it cannot be read.
    std::function<std::optional<FocusSnapshot>()> focus{};
    /// The focused compose window, read for Send.
    std::function<std::optional<ComposeWindowFacts>()> composeWindow{};
    /// The same facts, read for Send & Archive.
    std::function<std::optional<ComposeWindowFacts>()> sendAndArchiveWindow{};
    /// The same facts, read for the snippet picker.
    std::function<std::optional<ComposeWindowFacts>()> snippetWindow{};
    /// Messages shown in the reading pane's conversation.
    std::function<std::optional<int>()> messagesShown{};
    /// Messages selected in the message list.
    std::function<std::optional<int>()> selectedMessageCount{};
};

} // namespace kestrova
