#pragma once

// What the key caps of the Keymap and Quick Filing panes say and how they are drawn, decided
// here so that the widgets only paint.

#include <string>
#include <string_view>

namespace kestrova {

/// One key cap: a Command's key, a ⌘-shortcut or a filing shortcut's key.
struct KeyChipState {
    enum class Border { accent, warning, separator };

    static constexpr std::string_view pressAKey = "Press a key…";
    static constexpr std::string_view clickHelp = "Click, then press a new key";
    static constexpr std::string_view accessibleHint = "Press to record a new key";

    std::string text{};
    /// The key needs a word of warning (a layout note, a key another shortcut holds).
    bool warns = false;
    bool recording = false;
    std::string help{};
    /// A click starts a recording; a chip without one only shows its key.
    bool clickable = false;

    /// A chip that was clicked asks for the key; one that cannot be clicked shows its text.
    std::string label() const { return recording && clickable ? std::string(pressAKey) : text; }
    Border border() const;
    /// In points.
    double borderWidth() const { return recording ? 1.5 : 1.0; }
    /// A faint accent fill while recording, the control background otherwise.
    bool accentFill() const { return recording; }
    std::string accessibleName() const { return recording ? "Recording" : text; }

    bool operator==(const KeyChipState&) const = default;
};

/// The chip after a Command's keys that adds one more.
struct AddKeyChipState {
    /// The Command has no key yet.
    bool empty = false;
    bool recording = false;

    std::string label() const;
    std::string help() const { return empty ? "Add a key" : "Add another key"; }
    std::string accessibleName() const { return empty ? "Add Key" : "Add Another Key"; }
    /// Solid in the accent colour while recording, dashed in the separator colour otherwise.
    bool dashed() const { return !recording; }

    bool operator==(const AddKeyChipState&) const = default;
};

} // namespace kestrova
