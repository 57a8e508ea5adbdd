#pragma once

#include "core/keys/Modifiers.hpp"

#include <string>

namespace kestrova {

/// One key press as the key gate sees it, after the keyboard-layout fallback.
struct KeyInput {
    /// What the key types: usually one character, "\r" for Return, U+001B for Escape, empty when
    /// the key types nothing on the current layout.
    std::string character{};
    Modifiers modifiers{};
    /// The press is an auto-repeat of a held key.
    bool isRepeat = false;

    bool operator==(const KeyInput&) const = default;
};

} // namespace kestrova
