#include "core/keys/Keymap.hpp"

#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova::Keymap {

bool isUnmodified(const KeyInput& input) {
    return input.modifiers.isDisjoint(Modifiers::chord);
}

bool typesText(const KeyInput& input) {
    return std::ranges::any_of(text::scalars(input.character), text::isVisibleTextScalar);
}

} // namespace kestrova::Keymap
