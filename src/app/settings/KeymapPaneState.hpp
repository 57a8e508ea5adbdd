#pragma once

// What the Keymap pane shows, worked out from the Settings model's published keymap and the pane
// model's recording and notice on every drawing: the widgets draw these values and call the model back.

#include "app/settings/KeyChipState.hpp"
#include "app/settings/RecordingLine.hpp"
#include "core/commands/Command.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class KeymapPaneModel;

/// The button that takes one row back to its unchanged keys.
struct ResetArrow {
    std::string help{};
    std::string accessibleName{};
    bool operator==(const ResetArrow&) const = default;
};

/// One Command and its keys.
struct CommandRowState {
    struct Chip {
        KeyBinding binding{};
        KeyChipState look{};
        bool operator==(const Chip&) const = default;
    };

    Command command{};
    std::string title{};
    /// Shows the "Changed" dot.
    bool changed = false;
    std::vector<Chip> chips{};
    AddKeyChipState addChip{};
    /// Only on a changed row.
    std::optional<ResetArrow> reset{};
    /// "Key: note" for each chip with a note, in chip order.
    std::vector<std::string> noteLines{};
    /// Keys of the Command that filing shortcuts hold; each line links to the Quick Filing pane.
    std::vector<std::string> takenNotes{};
    /// While one of this Command's keys is recorded.
    std::optional<RecordingLine> recording{};
    std::optional<std::string> notice{};

    bool operator==(const CommandRowState&) const = default;
};

/// One ⌘-shortcut.
struct ChordRowState {
    ChordAction action{};
    std::string title{};
    std::string detail{};
    bool changed = false;
    /// Never clickable: "Change…" records.
    KeyChipState chip{};
    /// Only on a changed row that is not fixed.
    std::optional<ResetArrow> reset{};
    /// "Change…" shows; the send action ⌘Return performs is set by the picker instead.
    bool changeable = false;
    std::optional<RecordingLine> recording{};
    std::optional<std::string> notice{};

    bool operator==(const ChordRowState&) const = default;
};

struct KeymapPaneState {
    struct Section {
        std::string title{};
        std::vector<CommandRowState> rows{};
        bool operator==(const Section&) const = default;
    };

    static constexpr std::string_view keymapTitle = "Keymap";
    static constexpr std::string_view howToEdit =
        "Click a key, then press the new one. Changes apply at once.";
    static constexpr std::string_view chordsHeader = "Shortcuts with ⌘";
    static constexpr std::string_view chordsFooter = "Pick a ⌘ shortcut Mail doesn’t use.";
    static constexpr std::string_view sendKeyTitle = "⌘Return";
    static constexpr std::string_view changeChord = "Change…";
    static constexpr std::string_view changeKey = "Change Key…";
    static constexpr std::string_view quickFilingLink = "Quick Filing…";
    static constexpr std::string_view undo = "Undo";
    static constexpr std::string_view changedDot = "Changed";

    BaseKeymap base = BaseKeymap::gmail;
    std::string description{};
    std::string summaryLine{};
    std::string resetAllTitle{};
    /// Only with overrides to drop.
    bool resetAllEnabled = false;
    std::string resetAllMessage{};
    /// The notice of a reset of the whole keymap.
    std::optional<std::string> summaryNotice{};
    std::vector<Section> sections{};
    SendKey sendKey = SendKey::send;
    std::vector<ChordRowState> chordRows{};

    /// The keyboard layout's notes join the chips only once a layout has been scanned.
    static KeymapPaneState of(const KeymapPaneModel& model);

    bool operator==(const KeymapPaneState&) const = default;
};

/// The reset arrow of a Command row: ends any recording, then gives the Command exactly its keys
/// of the base keymap, with the edit's notice under the row.
void resetKeys(KeymapPaneModel& model, Command command);

} // namespace kestrova
