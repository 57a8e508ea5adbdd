#pragma once

#include "core/keys/BindingRefusal.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

/// One key of a Command: a single character, a prefix key followed by a second key, or one of
/// the context-dependent Return and Escape keys. "a" and "A" are different bindings.
struct KeyBinding {
    /// The character a key types, Shift included ("R" is Shift with the r key).
    struct Key {
        std::string character;
        bool operator==(const Key&) const = default;
    };
    struct Sequence {
        std::string prefix;
        std::string second;
        bool operator==(const Sequence&) const = default;
    };
    struct ReturnKey {
        bool operator==(const ReturnKey&) const = default;
    };
    struct EscapeKey {
        bool operator==(const EscapeKey&) const = default;
    };
    using Value = std::variant<Key, Sequence, ReturnKey, EscapeKey>;

    Value value;

    static KeyBinding key(std::string character) { return {Key{std::move(character)}}; }
    static KeyBinding sequence(std::string prefix, std::string second) {
        return {Sequence{std::move(prefix), std::move(second)}};
    }
    static KeyBinding returnKey() { return {ReturnKey{}}; }
    static KeyBinding escapeKey() { return {EscapeKey{}}; }

    /// Reads a text form: "Return", "Escape", one character, or two characters around a space.
    /// The prefix of a sequence is not checked here.
    static std::optional<KeyBinding> fromText(std::string_view text);

    /// The two keys that may start a sequence.
    static const std::set<std::string>& prefixKeys();
    static bool isPrefixKey(std::string_view character);

    /// The bindings in binding order: single keys (lowercase letters, other characters, uppercase
    /// letters), then sequences, then Return, then Escape. Stable.
    static std::vector<KeyBinding> sorted(std::vector<KeyBinding> bindings);
    /// Whether `left` comes strictly before `right` in binding order.
    static bool precedes(const KeyBinding& left, const KeyBinding& right);

    /// Why the character a key types cannot be bound; nothing when it can.
    static std::optional<BindingRefusal> refusal(std::string_view character);

    /// The stored form.
    std::string text() const;
    /// Why this binding cannot be stored: its stored form would read back as another binding or as
    /// none, as when the second key of a sequence is a combining mark that joins the space before it.
    /// Nothing when it reads back. Every place that takes a new key from the user asks this.
    std::optional<BindingRefusal> storageRefusal() const;
    /// The form shown to the user: an uppercase letter reads "Shift+R", Escape reads "Esc".
    std::string label() const;
    /// The characters the keyboard must produce for this binding (none for Return and Escape).
    std::vector<std::string> characters() const;

    const Key* asKey() const { return std::get_if<Key>(&value); }
    const Sequence* asSequence() const { return std::get_if<Sequence>(&value); }
    bool isReturn() const { return std::holds_alternative<ReturnKey>(value); }
    bool isEscape() const { return std::holds_alternative<EscapeKey>(value); }
    bool isSpecial() const { return isReturn() || isEscape(); }

    bool operator==(const KeyBinding&) const = default;
};

/// Whether one character is an uppercase letter: a letter that equals its own uppercase form and
/// differs from its lowercase form. Digits and symbols are not.
bool isUppercaseLetterCharacter(std::string_view character);

} // namespace kestrova

template <> struct std::hash<kestrova::KeyBinding> {
    std::size_t operator()(const kestrova::KeyBinding& binding) const {
        return std::hash<std::string>{}(binding.text());
    }
};
