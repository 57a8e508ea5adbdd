#pragma once

// Key presses as the key handlers see them, for tables of test cases.

#include "core/keys/KeyInput.hpp"
#include "core/keys/Modifiers.hpp"

#include <string>
#include <utility>

namespace kestrova {

inline KeyInput press(std::string character, Modifiers modifiers = {}) {
    return KeyInput{.character = std::move(character), .modifiers = modifiers, .isRepeat = false};
}

inline const std::string returnCharacter = "\r";
inline const std::string escapeCharacter = "\x1B";

inline const Modifiers commandShift{Modifiers::command, Modifiers::shift};

} // namespace kestrova
