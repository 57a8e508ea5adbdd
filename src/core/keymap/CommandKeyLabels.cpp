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

std::vector<KeyLabel> labels(Command command, const EffectiveKeymap& keymap, const LayoutFallback* layout) {
    std::vector<KeyLabel> result;
    for (const KeyBinding& binding : keymap.bindings(command)) {
        result.push_back(label(binding, layout));
    }
    if (const std::optional<ChordAction> action = spec(command).chordAction) {
        const KeyChord& chord = keymap.chord(*action);
        result.push_back(layout ? layout->chordLabel(chord) : KeyLabel::plain(chord.label()));
    }
    return result;
}

} // namespace kestrova::CommandKeyLabels
