#pragma once

#include "core/commands/Command.hpp"
#include "core/keymap/KeymapEdit.hpp"
#include "core/keys/BindingRecorder.hpp"
#include "core/keys/BindingRefusal.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/keys/RecordingStep.hpp"

#include <optional>
#include <string>
#include <variant>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

/// Recording one key or one ⌘-shortcut in the Keymap pane. Each key press is answered with a step;
/// a refused press never ends the recording, and its refusal is shown under the prompt.
struct KeymapRecording {
    /// What the recorded key is for.
    struct Target {
        /// One more key for the Command.
        struct NewKey {
            Command command;
            bool operator==(const NewKey&) const = default;
        };
        /// A new key in place of this one, or its removal.
        struct Key {
            KeyBinding binding;
            Command command;
            bool operator==(const Key&) const = default;
        };
        /// The ⌘-shortcut of the action.
        struct Chord {
            ChordAction action;
            bool operator==(const Chord&) const = default;
        };
        using Value = std::variant<NewKey, Key, Chord>;

        Value value;

        static Target newKey(Command command) { return {NewKey{command}}; }
        static Target key(KeyBinding binding, Command command) { return {Key{std::move(binding), command}}; }
        static Target chord(ChordAction action) { return {Chord{action}}; }

        /// The Command of a key target; absent for a chord.
        std::optional<Command> command() const;

        template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

        bool operator==(const Target&) const = default;
    };

    /// The answer to one key press; when finished, the edit to apply; always an applied one.
    using Step = RecordingStep<KeymapEdit>;

    Target target;
    /// Why the last press was refused; cleared by a press that starts a sequence and by a Delete
    /// that drops a pending prefix.
    std::optional<BindingRefusal> refusal{};
    BindingRecorder recorder{};

    explicit KeymapRecording(Target target) : target(std::move(target)) {}

    /// The line shown while recording.
    std::string prompt() const;
    /// Handles one press against the keymap in force. Esc without any modifier cancels; a chord
    /// needs ⌘, and is read as `layout` reads it; Delete drops a pending prefix first, then removes
    /// the key being replaced.
    Step handle(const KeyInput& input, const EffectiveKeymap& keymap, const LayoutFallback& layout);
    /// Forgets a pending prefix.
    Step cancel();

    bool operator==(const KeymapRecording&) const = default;
};

} // namespace kestrova
