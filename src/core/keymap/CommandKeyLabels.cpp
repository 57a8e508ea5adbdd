/*
 * Turns bindings and chords into labels, taking the layout's wording when there is one and the
 * keymap's own otherwise. labels() gathers a Command's bindings from the effective keymap and
 * passes each through label(), so lists and single labels agree.
 */
#include "core/keymap/CommandKeyLabels.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"

namespace kestrova::CommandKeyLabels {

KeyLabel label(const KeyBinding& binding, const LayoutFallback* layout) {
    // Return and Escape are the same keys on every layout.
    if (layout && !binding.isSpecial()) {
        return layout->label(binding.characters());
    }
    return KeyLabel::plain(binding.label());
}

KeyLabel chordLabel(const KeyChord& chord, const LayoutFallback* layout) {
    return layout != nullptr ? layout->chordLabel(chord) : KeyLabel::plain(chord.label());
}

// The keystroke is set only where the layout needs a different press, so the chord's keys serve as
// the fallback.
std::string pressedChord(const KeyChord& chord, const LayoutFallback* layout) {
    const KeyLabel label = chordLabel(chord, layout);
    return label.keystroke.value_or(label.keys);
}

std::vector<KeyLabel> labels(Command command, const EffectiveKeymap& keymap, const LayoutFallback* layout) {
    std::vector<KeyLabel> result;
    for (const KeyBinding& binding : keymap.bindings(command)) {
        result.push_back(label(binding, layout));
    }
    // The chord is read from the keymap, not from the spec, so a chord changed by the user is
    // shown.
    if (const std::optional<ChordAction> action = spec(command).chordAction) {
        const KeyChord& chord = keymap.chord(*action);
        result.push_back(chordLabel(chord, layout));
    }
    return result;
}

} // namespace kestrova::CommandKeyLabels
