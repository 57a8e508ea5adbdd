#pragma once

// The values that describe keys on a keyboard layout: a physical key press, how to type a
// character, whether it can be typed at all, and the text shown for a binding's keys.

#include "core/keys/Modifiers.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kestrova {

/// One physical key press as read from a key event.
struct KeyPress {
    /// The platform's virtual key code.
    std::uint16_t keyCode = 0;
    /// Shift, Control, Option and Command from the event's modifier flags.
    Modifiers modifiers;
    /// The event's Fn (secondary function) flag.
    bool fnHeld = false;
    /// The Caps Lock key is physically down; read only while VoiceOver runs, when Caps Lock is
    /// the VoiceOver key.
    bool capsLockHeld = false;
    bool isRepeat = false;

    bool operator==(const KeyPress&) const = default;
};

/// How to type a character on a layout.
struct Keystroke {
    std::uint16_t keyCode = 0;
    /// None, Shift, Option, or Option and Shift.
    Modifiers modifiers;
    /// What the key's cap shows.
    std::string keyCap;

    /// AltGr, then Shift, then the key cap, joined by "+": "AltGr+Shift+7", "AltGr+L".
    std::string label() const;

    bool operator==(const Keystroke&) const = default;
};

/// How a character is reached on a layout.
struct KeyReach {
    /// On the plain or Shift layer, or through the Latin letters of a non-Latin layout.
    struct Typed {
        Keystroke keystroke;
        bool operator==(const Typed&) const = default;
    };
    /// Only with Option.
    struct Option {
        Keystroke keystroke;
        bool operator==(const Option&) const = default;
    };
    struct Unreachable {
        bool operator==(const Unreachable&) const = default;
    };
    using Value = std::variant<Typed, Option, Unreachable>;

    Value value;

    static KeyReach typed(Keystroke keystroke) { return {Typed{std::move(keystroke)}}; }
    static KeyReach option(Keystroke keystroke) { return {Option{std::move(keystroke)}}; }
    static KeyReach unreachable() { return {Unreachable{}}; }

    const Typed* asTyped() const { return std::get_if<Typed>(&value); }
    const Option* asOption() const { return std::get_if<Option>(&value); }
    bool isUnreachable() const { return std::holds_alternative<Unreachable>(value); }

    bool operator==(const KeyReach&) const = default;
};

/// The text shown for the keys of a binding on the current layout.
struct KeyLabel {
    static constexpr std::string_view notOnLayout = "not on this layout";

    /// The keys as the keymap names them ("Shift+R", "g i").
    std::string keys;
    /// What to press on this layout; present only when at least one key needs Option.
    std::optional<std::string> keystroke;
    /// At least one key cannot be typed on this layout.
    bool unreachable = false;

    /// Keys shown as they are: typed the same way on every layout.
    static KeyLabel plain(std::string keys) { return KeyLabel{std::move(keys), std::nullopt, false}; }

    /// "not on this layout" when unreachable, else the keystroke.
    std::optional<std::string> note() const;
    /// The keys, followed by two spaces and the note in parentheses when there is one.
    std::string text() const;

    bool operator==(const KeyLabel&) const = default;
};

} // namespace kestrova
