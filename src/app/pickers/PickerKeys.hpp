#pragma once

// The keys a picker's panel hands its controller, handled alike in every picker: ↑ and ↓ move the
// highlight, and so do Tab and Page Up/Down where the picker takes them and ⌃N and ⌃P; Return
// chooses; Escape, and the chord that opened the picker pressed again, close it with nothing.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyEvent.hpp"
#include "app/pickers/HighlightMoves.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyChord.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

/// Which keys a picker takes besides those every picker takes.
struct PickerKeyRules {
    HighlightMoves::Keys moves;
    /// The action of the ⌘-shortcut that opens the picker and, pressed again, closes it; none for
    /// a picker opened by Mail's own keys.
    std::optional<ChordAction> chord;

    bool operator==(const PickerKeyRules&) const = default;
};

class PickerKeys {
public:
    struct Actions {
        std::function<void(int step)> move;
        /// Return.
        std::function<void()> choose;
        /// Escape, and the chord again.
        std::function<void()> cancel;
    };

    /// Until the first `readChord`, the chord is the action's default one, read without a layout.
    PickerKeys(PickerKeyRules rules, Actions actions);

    const PickerKeyRules& rules() const { return rules_; }
    /// Reads the chord of a picker that has one from `keymap`, and keeps the layout it is read
    /// through; called at each opening, so a chord changed in the settings closes the picker from
    /// the next.
    const KeyChord& readChord(const EffectiveKeymap& keymap, std::optional<LayoutFallback> layout);
    /// The chord that closes the picker; none for a picker opened by Mail's own keys.
    const std::optional<KeyChord>& chord() const { return chord_; }
    /// The chord as it is pressed on the layout it was read through (⌘⇧, for ⌘; on German); empty
    /// without a chord.
    std::string pressedChord() const;

    /// A key of the search field; false for one the picker leaves to the field.
    bool fieldCommand(FieldCommand command) const;
    /// The lowercased character of a press with Control alone; false for one the picker leaves.
    bool controlKey(const std::string& character) const;
    /// A ⌘-shortcut no edit action took: the picker's chord (read through the layout when there is
    /// one) closes it; false for any other.
    bool commandKey(const KeyEvent& event) const;

private:
    PickerKeyRules rules_;
    Actions actions_;
    std::optional<KeyChord> chord_;
    std::optional<LayoutFallback> layout_;
};

} // namespace kestrova
