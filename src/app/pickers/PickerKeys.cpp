/*
 * Translates key reports from a picker's panel into its three actions: move, choose and cancel.
 * Each handler returns whether it took the key, so an untaken key can go on to the field.
 */
#include "app/pickers/PickerKeys.hpp"

#include "app/pickers/PickerChord.hpp"
#include "core/keymap/CommandKeyLabels.hpp"

#include <utility>

namespace kestrova {

// `chord_` is derived from the stored `rules_`, not the moved-from parameter, which relies on
// `rules_` being declared first.
PickerKeys::PickerKeys(PickerKeyRules rules, Actions actions)
    : rules_(std::move(rules)), actions_(std::move(actions)),
      chord_(rules_.chord ? std::optional(defaultChord(*rules_.chord)) : std::nullopt) {}

// Call this only when the rules name a chord action, as it is dereferenced unchecked. Chord and
// layout are replaced together, so matching and the displayed text agree.
const KeyChord& PickerKeys::readChord(const EffectiveKeymap& keymap, std::optional<LayoutFallback> layout) {
    chord_ = keymap.chord(*rules_.chord);
    layout_ = std::move(layout);
    return *chord_;
}

std::string PickerKeys::pressedChord() const {
    if (!chord_) {
        return {};
    }
    return CommandKeyLabels::pressedChord(*chord_, layout_ ? &*layout_ : nullptr);
}

bool PickerKeys::fieldCommand(FieldCommand command) const {
    return HighlightMoves::handle(
        command, rules_.moves, {.move = actions_.move, .choose = actions_.choose, .cancel = actions_.cancel});
}

bool PickerKeys::controlKey(const std::string& character) const {
    const std::optional<int> step = HighlightMoves::controlStep(character);
    if (step) {
        actions_.move(*step);
    }
    return step.has_value();
}

bool PickerKeys::commandKey(const KeyEvent& event) const {
    if (!chord_ || !PickerChord::matches(*chord_, layout_, event)) {
        return false;
    }
    actions_.cancel();
    return true;
}

} // namespace kestrova
