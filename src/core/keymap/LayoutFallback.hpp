#pragma once

#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyChord.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/keys/LayoutKeys.hpp"
#include "core/keys/LayoutScan.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// Reads key presses through the user's keyboard layout, so that keymap characters work on any
/// layout (the Latin letters of a Cyrillic key, a character this layout types only with
/// Option), and tells how each character is typed there. Built once per layout scan.
class LayoutFallback {
public:
    static constexpr std::uint16_t returnKeyCode = 36;
    static constexpr std::uint16_t escapeKeyCode = 53;

    /// `keymapCharacters` are the characters of the keymap in force; those this layout types only
    /// with Option arrive as if typed plainly.
    LayoutFallback(LayoutScan scan, const std::set<std::string>& keymapCharacters);

    /// The fallback without layout data: every key but Return and Escape types nothing.
    static const LayoutFallback& none();

    const LayoutScan& scan() const { return scan_; }
    /// More than 12 distinct ASCII letters are typed on the plain and Shift layers.
    bool isLatin() const { return isLatin_; }
    /// The keymap characters this layout reaches only with Option.
    const std::set<std::string>& optionOnly() const { return optionOnly_; }

    /// The key press as the key gate and the pickers see it.
    KeyInput input(const KeyPress& press, bool voiceOverRunning) const;
    /// The key press while a key is being recorded: an Option character of this layout is taken
    /// as the character itself, so it can be bound.
    KeyInput recordingInput(const KeyPress& press) const;

    /// How `character` is typed on this layout; compared exactly as given.
    KeyReach reach(std::string_view character) const;
    /// The keystroke that types `text` here, for a key read by the text it typed rather than by
    /// its place (from a keyboard with a keymap of its own): a held Shift makes a letter its
    /// capital and is in any other text already, so the layout never reads it again. Nothing when
    /// this layout cannot type the text.
    std::optional<Keystroke> keystrokeTyping(std::string_view text, bool shiftHeld) const;
    /// The label of a binding given as its characters (one for a key, two for a sequence).
    KeyLabel label(const std::vector<std::string>& characters) const;
    /// A sentence on how to type the binding here, when it needs Option or cannot be typed.
    std::optional<std::string> note(const KeyBinding& binding) const;

    /// Whether a press is `chord` here: exactly, or, where this layout types the chord's key under
    /// Command only with Shift, that key with the chord's modifiers and Shift.
    bool isChord(const KeyChord& chord, const KeyInput& input) const;
    /// The chord a press makes here: Shift that this layout needs for the key is left out, so that
    /// the chord recorded from a press is the one `isChord` answers to it.
    KeyChord chord(const KeyInput& input) const;
    /// The chord's label, with how to press it here when that needs Shift (⌘; on German: ⌘⇧,).
    KeyLabel chordLabel(const KeyChord& chord) const;

    /// What the key's cap shows.
    std::string keyCap(std::uint16_t keyCode) const;
    /// The character the key types without modifiers or with Shift; on a non-Latin layout the
    /// Latin character of its ⌘ layer.
    std::string typed(std::uint16_t keyCode, bool shift) const;

    /// The character keys of a keyboard kind, in ascending key code: the searches over keys run
    /// in this order, so the lowest key code wins a tie.
    static const std::vector<std::uint16_t>& physicalKeys(KeyboardKind kind);
    /// Full-width ASCII, the ideographic space and the lenticular brackets as their ASCII forms.
    static std::string fold(std::string_view text);

    bool operator==(const LayoutFallback&) const = default;

private:
    std::string folded(std::uint16_t keyCode, LayoutScan::Layer layer) const;
    KeyInput unmarkedInput(const KeyPress& press) const;
    /// The key that types `key` under Command only with Shift; nothing when a key types it
    /// without Shift, or none does.
    std::optional<std::uint16_t> shiftedChordKey(const std::string& key) const;

    LayoutScan scan_;
    bool isLatin_ = false;
    std::set<std::string> optionOnly_;
};

} // namespace kestrova
