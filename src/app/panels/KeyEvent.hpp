#pragma once

// One key event as the panels see it, free of any toolkit: the window layer fills it in from its
// own events and hands it to the panels' routing.

#include "core/keys/Modifiers.hpp"

#include <cstdint>
#include <string>

namespace kestrova {

/// The modifier flags of a key event, as a set in one byte. Unlike `Modifiers` it also carries
/// the flags that only tell where a key sits or how it was typed (numeric pad, help), because the
/// routing must see a Control press with any of them as something other than Control alone.
class KeyEventFlags {
public:
    static const KeyEventFlags shift;
    static const KeyEventFlags control;
    static const KeyEventFlags option;
    static const KeyEventFlags command;
    static const KeyEventFlags capsLock;
    static const KeyEventFlags function;
    static const KeyEventFlags numericPad;
    static const KeyEventFlags help;

    constexpr KeyEventFlags() = default;
    constexpr explicit KeyEventFlags(std::uint8_t rawValue) : rawValue_(rawValue) {}

    constexpr std::uint8_t rawValue() const { return rawValue_; }
    constexpr KeyEventFlags operator|(KeyEventFlags other) const {
        return KeyEventFlags(static_cast<std::uint8_t>(rawValue_ | other.rawValue_));
    }
    constexpr bool contains(KeyEventFlags member) const {
        return (rawValue_ & member.rawValue_) == member.rawValue_;
    }
    /// Shift, Control, Option and Command only: what a shortcut is made of.
    constexpr Modifiers modifiers() const { return Modifiers(static_cast<std::uint8_t>(rawValue_ & 0x0F)); }

    constexpr bool operator==(const KeyEventFlags&) const = default;

private:
    std::uint8_t rawValue_ = 0;
};

// The first four share their bits with `Modifiers`, which `modifiers()` relies on.
inline constexpr KeyEventFlags KeyEventFlags::shift{std::uint8_t{1}};
inline constexpr KeyEventFlags KeyEventFlags::control{std::uint8_t{2}};
inline constexpr KeyEventFlags KeyEventFlags::option{std::uint8_t{4}};
inline constexpr KeyEventFlags KeyEventFlags::command{std::uint8_t{8}};
inline constexpr KeyEventFlags KeyEventFlags::capsLock{std::uint8_t{16}};
inline constexpr KeyEventFlags KeyEventFlags::function{std::uint8_t{32}};
inline constexpr KeyEventFlags KeyEventFlags::numericPad{std::uint8_t{64}};
inline constexpr KeyEventFlags KeyEventFlags::help{std::uint8_t{128}};

struct KeyEvent {
    /// The Mac virtual key code of the key (Return 36, Escape 53 …).
    std::uint16_t keyCode = 0;
    /// What the key types with its modifiers.
    std::string characters;
    /// What the key types without its modifiers (Shift aside).
    std::string charactersIgnoringModifiers;
    KeyEventFlags flags;
    bool isRepeat = false;
    /// True for a press, false for a release.
    bool isKeyDown = true;

    bool operator==(const KeyEvent&) const = default;
};

} // namespace kestrova
