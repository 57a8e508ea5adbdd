/*
 * Tests a key press against a chord in two steps: first as the keyboard layout reads it, then by
 * the character it types. A miss through the layout is not final, so either reading is enough.
 */
#include "app/pickers/PickerChord.hpp"

#include "core/support/Text.hpp"

#include <string>

namespace kestrova::PickerChord {

bool matches(const KeyChord& chord, const std::optional<LayoutFallback>& layout, const KeyEvent& event) {
    const Modifiers modifiers = event.flags.modifiers();
    if (layout) {
        const KeyPress press{event.keyCode, modifiers, event.flags.contains(KeyEventFlags::function), false,
                             event.isRepeat};
        if (layout->isChord(chord, layout->input(press, false))) {
            return true;
        }
    }
    // Return is recognized by key code and given the chord's own name for it; other characters are
    // lowercased, so "K" compares as "k".
    const std::string character = event.keyCode == LayoutFallback::returnKeyCode
                                      ? std::string(KeyChord::returnKey)
                                      : text::lowercased(event.charactersIgnoringModifiers);
    return chord.matches(KeyInput{character, modifiers, event.isRepeat});
}

} // namespace kestrova::PickerChord
