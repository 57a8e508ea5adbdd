#pragma once

// What the Keymap pane lists: one section per catalogue section with a row per Command and a chip
// per key, the ⌘-shortcut rows, and the pane's texts. Computed from the keymap in force on every
// drawing, so the pane always names the user's actual keys.

#include "core/commands/Command.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

namespace KeymapPane {

/// One key of a Command.
struct Chip {
    KeyBinding binding;
    /// The key-cap text.
    std::string text;
    /// How the current keyboard layout types the key, when that needs saying.
    std::optional<std::string> note;

    bool operator==(const Chip&) const = default;
};

/// One Command with its keys.
struct Row {
    Command command;
    std::string title;
    std::vector<Chip> chips;
    /// The user's overrides of this base keymap hold an entry for the Command.
    bool isChanged = false;
    /// One line per key of the Command that a filing shortcut has taken.
    std::vector<std::string> takenNotes;

    bool operator==(const Row&) const = default;
};

/// One section of the Command catalogue.
struct Section {
    std::string title;
    std::vector<Row> rows;

    bool operator==(const Section&) const = default;
};

/// One ⌘-shortcut.
struct ChordRow {
    ChordAction action;
    std::string title;
    std::string detail;
    /// The label of the chord in force, with how to press it on the layout when that needs Shift.
    std::string chord;
    /// The send-key option puts the action on ⌘Return.
    bool isFixed = false;
    bool isChanged = false;
    /// The label of the chord the action has without a change.
    std::string defaultChord;

    bool operator==(const ChordRow&) const = default;
};

inline constexpr std::string_view sendKeyNote =
    "What ⌘Return does in a message window. The other one takes ⌘⇧Return.";
inline constexpr std::string_view fixedChordHelp = "Set with ⌘Return above.";

/// Every catalogue section, also one left without rows; `send` is listed only as a ⌘-shortcut.
/// Without a layout no chip carries a note.
std::vector<Section> sections(const EffectiveKeymap& keymap, const LayoutFallback* layout);
/// The five ⌘-shortcut rows in action order; without a layout (nullptr) chords as they are named.
std::vector<ChordRow> chordRows(const EffectiveKeymap& keymap, const LayoutFallback* layout);
std::string description(BaseKeymap keymap);
/// "Gmail · no changes", "Gmail · 1 change", "Gmail · 3 changes".
std::string summaryLine(const EffectiveKeymap& keymap);
std::string resetAllMessage(const EffectiveKeymap& keymap);

} // namespace KeymapPane

} // namespace kestrova
