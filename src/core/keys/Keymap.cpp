/*
 * Tests a key press by its modifiers and by what it types; the delete test builds on the
 * unmodified one, so Command with Backspace is no delete.
 */
#include "core/keys/Keymap.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <array>

namespace kestrova::Keymap {

bool isUnmodified(const KeyInput& input) {
    return input.modifiers.isDisjoint(Modifiers::chord);
}

bool isDelete(const KeyInput& input) {
    static constexpr std::array<std::string_view, 3> deleteCharacters{"\b", "\x7F", "\uF728"};
    return isUnmodified(input) &&
           std::ranges::find(deleteCharacters, input.character) != deleteCharacters.end();
}

bool typesText(const KeyInput& input) {
    // An empty character has no scalars, so the answer is false.
    return std::ranges::any_of(text::scalars(input.character), text::isVisibleTextScalar);
}

} // namespace kestrova::Keymap
