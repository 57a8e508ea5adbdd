/*
 * Decides from a Command's selection effect whether the remembered undo count stays, and turns
 * that count into presses.
 */
#include "core/filing/QuickFileUndo.hpp"

#include "core/commands/CommandSpec.hpp"

namespace kestrova::QuickFileUndo {

bool keepsSteps(Command command) {
    const SelectionEffect& effect = spec(command).effect;
    return effect.is<SelectionEffect::None>() || effect.is<SelectionEffect::MovesSelection>() ||
           effect.is<SelectionEffect::ChangesSelection>() ||
           effect.is<SelectionEffect::FocusesReadingPane>() || effect.is<SelectionEffect::ReshapesList>();
}

int presses(std::optional<int> steps) {
    // No count, 0 or 1 gives 1; 3 gives 3.
    return steps && *steps >= 2 ? *steps : 1;
}

} // namespace kestrova::QuickFileUndo
