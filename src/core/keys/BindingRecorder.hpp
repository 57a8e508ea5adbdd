#pragma once

#include "core/keys/BindingRefusal.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyInput.hpp"

#include <optional>
#include <string>
#include <variant>

namespace kestrova {

/// Turns the key presses made while the Settings window records a key into one binding. It holds
/// a prefix key between the two presses of a sequence and is empty again after every other step.
/// Whether the binding suits a Command or a filing shortcut is for the edit it is passed to.
struct BindingRecorder {
    /// The answer to one key press.
    struct Step {
        /// A prefix key was pressed; the next press completes the sequence.
        struct WaitingForSecondKey {
            std::string prefix;
            bool operator==(const WaitingForSecondKey&) const = default;
        };
        struct Recorded {
            KeyBinding binding;
            bool operator==(const Recorded&) const = default;
        };
        struct Refused {
            BindingRefusal refusal;
            bool operator==(const Refused&) const = default;
        };
        using Value = std::variant<WaitingForSecondKey, Recorded, Refused>;

        Value value;

        static Step waitingForSecondKey(std::string prefix) {
            return {WaitingForSecondKey{std::move(prefix)}};
        }
        static Step recorded(KeyBinding binding) { return {Recorded{std::move(binding)}}; }
        static Step refused(BindingRefusal refusal) { return {Refused{std::move(refusal)}}; }

        template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

        bool operator==(const Step&) const = default;
    };

    /// A prefix key pressed and waiting for its second key.
    std::optional<std::string> pendingPrefix;

    /// Records one key press. Return and Escape count only without any modifier, Shift included;
    /// other keys may carry Shift. The second key of a sequence may be any usable key, a prefix
    /// key included.
    Step record(const KeyInput& input);
    /// Records one key press for a recording that shows its last refusal: the binding once one is
    /// recorded; nothing while recording goes on, with `refusal` cleared when a prefix now waits and
    /// set when the key was refused.
    std::optional<KeyBinding> record(const KeyInput& input, std::optional<BindingRefusal>& refusal);
    /// Gives up a pending prefix, refusing it as a prefix alone; nothing when none is pending.
    /// The caller decides when a prefix has waited too long.
    std::optional<Step> timeOut();

    bool operator==(const BindingRecorder&) const = default;
};

} // namespace kestrova
