#pragma once

// The keys a picker's panel hands its controller, handled alike in every picker: ↑ and ↓ move the
// highlight, and so do Tab and Page Up/Down where the picker takes them and ⌃N and ⌃P; Return
// chooses; Escape, and the chord that opened the picker pressed again, close it with nothing.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyEvent.hpp"
#include "app/pickers/HighlightMoves.hpp"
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

    PickerKeys(PickerKeyRules rules, Actions actions);

    /// A key of the search field; false for one the picker leaves to the field.
    bool fieldCommand(FieldCommand command) const;
    /// The lowercased character of a press with Control alone; false for one the picker leaves.
    bool controlKey(const std::string& character) const;
    /// A ⌘-shortcut no edit action took: the picker's chord (read through `layout` when there is
    /// one) closes it; false for any other.
    bool commandKey(const KeyEvent& event, const KeyChord& chord,
                    const std::optional<LayoutFallback>& layout) const;

private:
    PickerKeyRules rules_;
    Actions actions_;
};

} // namespace kestrova
