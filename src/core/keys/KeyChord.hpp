#pragma once

#include "core/keys/KeyInput.hpp"
#include "core/keys/Modifiers.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kestrova {

/// A ⌘-shortcut. Every way of making one keeps only Shift, Control, Option and Command and
/// lowercases the key, so two chords that name the same keys are equal.
class KeyChord {
public:
    /// The key of the Return key.
    static constexpr std::string_view returnKey = "\r";

    KeyChord(Modifiers modifiers, std::string_view key);
    /// The chord of a key press; the repeat flag plays no part.
    explicit KeyChord(const KeyInput& input);

    /// The chord written as text, such as "⌘⇧Return", "⌘K" or "⌃⌥⌘[": modifier glyphs in the order
    /// ⌃ ⌥ ⌘ ⇧, then "Return" or the key. Every label parses back to the same chord.
    static std::optional<KeyChord> parse(std::string_view text);

    Modifiers modifiers() const { return modifiers_; }
    const std::string& key() const { return key_; }

    /// The text form shown to the user and stored for chord overrides.
    std::string label() const;
    /// Whether a key press is this chord: exactly these modifiers (Fn and Caps Lock included in
    /// the comparison) and the same key in any letter case.
    bool matches(const KeyInput& input) const;

    /// Shortcuts that macOS itself uses.
    static const std::unordered_set<KeyChord>& systemChords();
    /// Shortcuts of Mail's own menus.
    static const std::unordered_set<KeyChord>& mailChords();

    bool operator==(const KeyChord&) const = default;

private:
    Modifiers modifiers_;
    std::string key_;
};

} // namespace kestrova

template <> struct std::hash<kestrova::KeyChord> {
    std::size_t operator()(const kestrova::KeyChord& chord) const noexcept {
        return std::hash<std::string>{}(chord.key()) * 31 +
               std::hash<kestrova::Modifiers>{}(chord.modifiers());
    }
};
