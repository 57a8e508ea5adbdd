#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/keys/BindingRecorder.hpp"
#include "core/keys/BindingRefusal.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/keys/RecordingStep.hpp"
#include "core/mail/MailboxEntry.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// Recording a key for a filing shortcut in the Settings window: each press goes through the key
/// recorder, then through the filing-shortcut key rules. The window shows `prompt` and, when
/// present, the refusal's message, and stores the finished key.
struct QuickFileRecording {
    /// What the key is for.
    struct Target {
        /// A new key for the shortcut with this id.
        struct Existing {
            std::string id;
            bool operator==(const Existing&) const = default;
        };
        /// A shortcut still to be created for this mailbox.
        struct NewShortcut {
            MailboxEntry mailbox;
            bool operator==(const NewShortcut&) const = default;
        };
        using Value = std::variant<Existing, NewShortcut>;

        Value value;

        static Target existing(std::string id) { return {Existing{std::move(id)}}; }
        static Target newShortcut(MailboxEntry mailbox) { return {NewShortcut{std::move(mailbox)}}; }

        bool operator==(const Target&) const = default;
    };

    /// The answer to one key press; when finished, the finished key.
    using Step = RecordingStep<KeyBinding>;

    Target target;
    /// The mailbox name shown in the prompt.
    std::string name;
    /// Why the last key was refused.
    std::optional<BindingRefusal> refusal;
    BindingRecorder recorder;

    QuickFileRecording(Target target, std::string name);

    /// "Press a key for Receipts. Esc cancels.", or "g, then the second key. Esc cancels." while a
    /// prefix waits.
    std::string prompt() const;
    /// Handles one press. `others` are the shortcuts other than the one being given a key (all of
    /// them for a new shortcut). Escape without modifiers cancels; Delete drops a pending prefix.
    Step handle(const KeyInput& input, const std::vector<QuickFile>& others);

    bool operator==(const QuickFileRecording&) const = default;
};

} // namespace kestrova
